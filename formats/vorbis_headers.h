// The three header packets of an Ogg Vorbis stream, checked with libvorbis before libsndfile opens
// the file. libsndfile refuses a stream whose headers are broken, but keeps a piece of the Vorbis
// decoder's state each time it does (some 6 KB), which adds up in an editor that takes many drops.
#pragma once

namespace korvane {

// True unless the file is an Ogg stream whose first logical stream is Vorbis and whose headers are
// broken: its identification, comment and setup packets, in the pages libsndfile would read them
// from. Anything else (another format, another codec in Ogg) is left to libsndfile. Reads the open
// file from its first byte without moving its offset.
bool VorbisHeadersAreWhole(int descriptor);

}  // namespace korvane
