/* korvane.h: render Korvane parameter files (".krva") inside a program.
 *
 * A parameter file describes a short sound effect: up to three elements (procedural generators,
 * imported samples and effects) on a two-second timeline. This library reads such a file, lets the
 * program read and change its elements and their parameters, and renders it to the same samples and the
 * same WAV bytes as `korvane render` and the editor's export: 44100 Hz, mono, 16-bit, with the silence
 * at both ends trimmed. Every render of the same document gives the same samples, bit for bit.
 *
 * Life cycle
 *   korvane_context_config config = korvane_context_config_init();
 *   korvane_context* context;
 *   if (korvane_context_init(&config, &context) != KORVANE_SUCCESS) ...
 *   korvane_open_file(context, "boom.krva");          (or korvane_open_memory)
 *   korvane_render_s16(context, samples, KORVANE_MAX_FRAMES, &frames);
 *   korvane_context_uninit(context);
 *
 * Threads
 *   A context holds one document and the working memory of its renders. It may be used by one thread
 *   at a time; the library keeps no other mutable state, so different contexts may be used at the same
 *   time on different threads. A context may itself run helper threads while it renders (see
 *   korvane_context_config.thread_count); they are finished before the call returns. Functions that take
 *   no context (versions, names, result descriptions) may be called from any thread at any time.
 *
 * Memory
 *   Every output goes into a buffer the caller owns and sizes; the library never hands out memory for
 *   the caller to free. Strings returned by the library are either static (they live as long as the
 *   library is loaded) or belong to the context (they stay valid until the next call on that context).
 *
 * Results
 *   Every function that can fail returns a korvane_result: KORVANE_SUCCESS (0) or a negative code.
 *   A failing call leaves the context's document as it was, and korvane_context_error() tells why in
 *   the words the command line uses. No function aborts the program or lets a C++ exception escape.
 *
 * Buffers
 *   Every function that fills a caller's buffer takes (buffer, capacity, &count) and follows one rule:
 *   *count receives the number of items the whole output takes (0 when the call fails otherwise); a
 *   buffer whose capacity is smaller than that is left untouched and gives KORVANE_BUFFER_TOO_SMALL. A null
 * buffer counts as a buffer of capacity 0 (its capacity argument is ignored), so a call with a null buffer
 *   asks for the count: KORVANE_BUFFER_TOO_SMALL with *count set, or KORVANE_SUCCESS when the output
 *   has no items (a silent render).
 *
 * Versions and old programs
 *   The library keeps the interface of every earlier 0.x release whose soname it shares: a program
 *   built against the 0.1 header keeps, through its versioned symbols (KORVANE_0), the contracts it was
 *   built for (its four-byte config, KORVANE_SILENT for a silent sound, a null render buffer refused).
 *   A program built against this header gets those of this header (KORVANE_0.2).
 */
#ifndef KORVANE_H
#define KORVANE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KORVANE_API __attribute__((visibility("default")))
#else
#define KORVANE_API
#endif

/* The version of this header. korvane_version() gives that of the library actually loaded. */
#define KORVANE_VERSION_MAJOR 0
#define KORVANE_VERSION_MINOR 3
#define KORVANE_VERSION_PATCH 0

/* The output: two seconds at 44100 Hz, mono. A render holds at most KORVANE_MAX_FRAMES samples, and
 * its WAV file at most KORVANE_WAV_MAX_BYTES bytes (a 44-byte header and 16-bit samples). */
#define KORVANE_SAMPLE_RATE 44100
#define KORVANE_MAX_FRAMES 88200
#define KORVANE_WAV_MAX_BYTES (44 + 2 * KORVANE_MAX_FRAMES)

/* The longest parameter file: three elements, each with a sample block of the largest count a file
 * may hold (529199 samples). Bytes past it belong to no element and are never read. */
#define KORVANE_PARAMETER_FILE_MAX_BYTES 3175422

/* The document's limits. */
#define KORVANE_MAX_ELEMENTS 3
#define KORVANE_PARAM_COUNT 14   /* parameters p0 … p13 of every element */
#define KORVANE_PARAM_MAX 200000 /* every parameter lies in 0 … KORVANE_PARAM_MAX */
#define KORVANE_MAX_START 799    /* element start, in timeline units of 2.5 ms */
#define KORVANE_MAX_LENGTH 800   /* element length, 1 … KORVANE_MAX_LENGTH timeline units */
#define KORVANE_MAX_ROW 65535    /* element row: only its order matters (higher rows mix first) */

typedef enum korvane_result {
  KORVANE_SUCCESS = 0,
  KORVANE_INVALID_ARGUMENT = -1, /* a null pointer, or an index or value outside its range */
  KORVANE_OUT_OF_MEMORY = -2,
  KORVANE_BUFFER_TOO_SMALL = -3,   /* the caller's buffer cannot hold the output; nothing was written */
  KORVANE_CANNOT_OPEN = -4,        /* the path cannot be opened or read */
  KORVANE_NOT_PARAMETER_FILE = -5, /* the bytes do not start with a parameter file's header */
  /* Damaged parameter files: the header is right but the rest is not a whole parameter file. */
  KORVANE_DAMAGED_NO_ELEMENT_COUNT = -6,  /* it ends right after its header */
  KORVANE_DAMAGED_TOO_MANY_ELEMENTS = -7, /* it claims more than three elements */
  KORVANE_DAMAGED_ENDS_IN_ARRAYS = -8,    /* it ends inside the element arrays */
  KORVANE_DAMAGED_UNKNOWN_KIND = -9,      /* an element has a kind above 10 */
  KORVANE_DAMAGED_BAD_SAMPLE_COUNT = -10, /* a sample block claims a negative or impossible count */
  KORVANE_DAMAGED_ENDS_IN_SAMPLES = -11,  /* it ends inside a sample block */
  KORVANE_SILENT = -12,            /* given only to programs built against the 0.1 header (see above): a
                                    * render of a silent sound now succeeds with zero frames */
  KORVANE_TABLE_FULL = -13,        /* the document already holds KORVANE_MAX_ELEMENTS elements */
  KORVANE_READ_ONLY = -14,         /* the value belongs to the document, not to the caller */
  KORVANE_SYSTEM_ERROR = -15,      /* the system refused a resource (a thread, for example) */
  KORVANE_RECORDING_REFUSED = -16, /* a recording to match is silent or its sound lasts over 2 s */
  KORVANE_CANCELLED = -17          /* the caller stopped the match */
} korvane_result;

/* What each element is. Generators (SWING … FIRE) render their own sound from their parameters;
 * effects (VOL, RV, EQ) change what was mixed before them; a SAMPLE carries imported samples. */
typedef enum korvane_kind {
  KORVANE_KIND_SAMPLE = 0,
  KORVANE_KIND_SWING = 1,
  KORVANE_KIND_EXPLOSION = 2,
  KORVANE_KIND_MAGIC = 3,
  KORVANE_KIND_WOOD = 4,
  KORVANE_KIND_METAL = 5,
  KORVANE_KIND_ELECTRIC = 6,
  KORVANE_KIND_FIRE = 7,
  KORVANE_KIND_VOL = 8,
  KORVANE_KIND_RV = 9,
  KORVANE_KIND_EQ = 10
} korvane_kind;
#define KORVANE_KIND_COUNT 11

/* The library's version as loaded; any pointer may be null. Never fails. */
KORVANE_API void korvane_version(int* major, int* minor, int* patch);
/* "MAJOR.MINOR.PATCH", static. */
KORVANE_API const char* korvane_version_string(void);

/* A short English description of a result code, static; "unknown result" for a code not listed. */
KORVANE_API const char* korvane_result_description(korvane_result result);

/* [SECTION] Contexts */

typedef struct korvane_context korvane_context;

/* Past this many threads a render comes no faster: every mix entry takes its additions in order. */
#define KORVANE_MAX_THREADS 32

typedef struct korvane_context_config {
  /* sizeof(korvane_context_config), as korvane_context_config_init() sets it. It tells the library
   * which fields the caller's header has: a later header adds fields only at the end, and a library
   * reads only the fields of the size it is given, taking the defaults for the rest. */
  size_t struct_size;
  /* Threads a render may use, the caller's own included: 0 = one per processor the program may run on
   * (the KORVANE_THREADS environment variable, when set to a number, replaces that count), 1 = the
   * caller's thread only; counts above KORVANE_MAX_THREADS are taken as KORVANE_MAX_THREADS. The samples
   * are the same whatever the count. */
  int thread_count;
} korvane_context_config;

/* A config with every field at its default and struct_size set. Start from it and change the fields
 * you need. */
KORVANE_API korvane_context_config korvane_context_config_init(void);

/* Makes a context holding an empty document. config may be null for the defaults. On success *context
 * receives the new context, which the caller ends with korvane_context_uninit; on failure *context is
 * set to null. Returns KORVANE_INVALID_ARGUMENT (context null, a negative thread count, or a struct_size
 * that is neither this header's size nor a smaller layout the library knows: a config not made by
 * korvane_context_config_init, or one from a later header than the library's), KORVANE_OUT_OF_MEMORY
 * or KORVANE_SYSTEM_ERROR. */
KORVANE_API korvane_result korvane_context_init(const korvane_context_config* config,
                                                korvane_context** context);

/* Frees the context and everything it holds. A null context is ignored. The context must not be in use
 * on another thread. */
KORVANE_API void korvane_context_uninit(korvane_context* context);

/* Why the last failing call on this context failed, in the words of the command line (for example
 * "damaged parameter file (ends inside the element arrays)"); "" when the last call succeeded. The text
 * belongs to the context and stays valid until the next call on it. A null context gives "". */
KORVANE_API const char* korvane_context_error(const korvane_context* context);

/* [SECTION] Documents */

/* Replaces the context's document with the parameter file at path. A file that cannot be read, is not
 * a parameter file or is damaged is refused with KORVANE_CANNOT_OPEN, KORVANE_NOT_PARAMETER_FILE or
 * one of the KORVANE_DAMAGED_ codes, and the document stays as it was. Values outside their ranges are
 * limited as the editor limits them (start 0 … 799, length 1 … 800, parameters 0 … 200000). */
KORVANE_API korvane_result korvane_open_file(korvane_context* context, const char* path);

/* As korvane_open_file, for the size bytes at bytes, which stay the caller's (they are copied). bytes
 * may be null only when size is 0. */
KORVANE_API korvane_result korvane_open_memory(korvane_context* context, const void* bytes, size_t size);

/* Empties the document. */
KORVANE_API korvane_result korvane_clear(korvane_context* context);

/* Writes the document as a parameter file into buffer (capacity bytes), by the rule of buffers above:
 * *size receives the file's length, a null buffer asks for it. size must not be null. Opening the
 * bytes again gives the same document. The file is at most KORVANE_PARAMETER_FILE_MAX_BYTES long. */
KORVANE_API korvane_result korvane_save_memory(korvane_context* context, void* buffer, size_t capacity,
                                               size_t* size);

/* [SECTION] Elements and parameters */

typedef struct korvane_element {
  int kind;   /* korvane_kind */
  int start;  /* 0 … KORVANE_MAX_START timeline units of 2.5 ms (110.25 samples) */
  int length; /* 1 … KORVANE_MAX_LENGTH timeline units */
  int row;    /* 0 … KORVANE_MAX_ROW: elements with higher rows are mixed first */
  int muted;  /* 0 or 1: a muted element is kept but not heard */
} korvane_element;

/* The number of elements, 0 … KORVANE_MAX_ELEMENTS, into *count. */
KORVANE_API korvane_result korvane_element_count(korvane_context* context, int* count);

/* Copies element index (0 … count − 1) into *element. */
KORVANE_API korvane_result korvane_get_element(korvane_context* context, int index, korvane_element* element);

/* Sets start, length, row and muted of element index from *element, each checked against its range
 * (KORVANE_INVALID_ARGUMENT, nothing changed). Its kind cannot change: a kind other than the element's
 * gives KORVANE_READ_ONLY. */
KORVANE_API korvane_result korvane_set_element(korvane_context* context, int index,
                                               const korvane_element* element);

/* Adds an element of a kind SWING … EQ at start (0 … KORVANE_MAX_START) and row (0 … KORVANE_MAX_ROW),
 * with the length and parameters a new element of that kind gets in the editor. *index (which may be
 * null) receives its index. KORVANE_TABLE_FULL when the document holds three elements already. Samples
 * enter a document only through a parameter file. */
KORVANE_API korvane_result korvane_add_element(korvane_context* context, int kind, int start, int row,
                                               int* index);

/* Removes element index; the elements after it move down one index. */
KORVANE_API korvane_result korvane_remove_element(korvane_context* context, int index);

/* Parameter param (0 … KORVANE_PARAM_COUNT − 1) of element index into *value. */
KORVANE_API korvane_result korvane_get_param(korvane_context* context, int index, int param, int32_t* value);

/* Sets parameter param of element index to value (0 … KORVANE_PARAM_MAX). The sample count of a
 * SAMPLE element (its parameter 3) follows its samples and gives KORVANE_READ_ONLY. */
KORVANE_API korvane_result korvane_set_param(korvane_context* context, int index, int param, int32_t value);

/* The name of a kind ("Swing", "Eq", …), static; null for a kind outside 0 … KORVANE_KIND_COUNT − 1. */
KORVANE_API const char* korvane_kind_name(int kind);

/* How many of a kind's parameters the editor shows, from p0 up: the ones that shape its sound (the
 * others are kept in the file but not used). 0 for an unknown kind. */
KORVANE_API int korvane_kind_param_count(int kind);

/* What parameter param does for a kind ("volume", "seed", "pitch A", …), static; null for a parameter
 * beyond the kind's korvane_kind_param_count or an unknown kind. */
KORVANE_API const char* korvane_param_name(int kind, int param);

/* The same names as programs write them: lower case, words joined by "_" ("swing", "pitch_spread_a"),
 * static, null where korvane_kind_name or korvane_param_name is null. The volume and the seed of every
 * generator are "volume" and "seed", also where their name is longer (Metal's "element volume"). */
KORVANE_API const char* korvane_kind_identifier(int kind);
KORVANE_API const char* korvane_param_identifier(int kind, int param);

/* [SECTION] Rendering
 *
 * Each render plays every element that is not muted and trims the silence at both ends, as the
 * editor's play and export and `korvane render` do. Only elements that changed since the last render
 * of the context are computed again, so a size query followed by the render computes the sound once.
 * Buffers follow the rule above: *frames or *size receives the output's length, and a null buffer asks
 * for it. A silent sound succeeds with *frames or *size 0 and writes nothing (`korvane render` writes
 * no file for it and exits with status 3). The count pointer must not be null. A buffer of
 * KORVANE_MAX_FRAMES samples (KORVANE_WAV_MAX_BYTES bytes) always suffices. */

/* The trimmed output as signed 16-bit samples at 44100 Hz. */
KORVANE_API korvane_result korvane_render_s16(korvane_context* context, int16_t* samples, size_t capacity,
                                              size_t* frames);

/* The same samples as floats: each 16-bit sample divided by 32768, so −1 ≤ x < 1. */
KORVANE_API korvane_result korvane_render_f32(korvane_context* context, float* samples, size_t capacity,
                                              size_t* frames);

/* The bytes of the WAV file `korvane render` writes for the document: a 44-byte RIFF header (PCM, mono,
 * 44100 Hz, 16-bit) followed by the trimmed samples, little-endian. */
KORVANE_API korvane_result korvane_render_wav(korvane_context* context, void* buffer, size_t capacity,
                                              size_t* size);

/* [SECTION] Matching a recording
 *
 * Searches the compositions the generators and effects can make for the one whose render sounds nearest
 * a recording (the loudness envelope, the spectral shape and its movement, noisiness, tonality,
 * transients and duration; docs/match.md), as `korvane match` does. The same recording, config and seed
 * give the same composition on every thread count and machine speed. */

typedef struct korvane_match_config {
  /* sizeof(korvane_match_config): the library reads only the fields of the size it is given. */
  size_t struct_size;
  /* The kinds the match may use, by identifier and separated by commas ("swing,rv"); null for every
   * generator and effect. */
  const char* kinds;
  int most_elements; /* 1 … 3 */
  double seconds;    /* the budget: the work of about this many seconds on four processors, 0.1 … 3600 */
  unsigned long long seed; /* the search's own draws */
  int thread_count;        /* 0: one per processor the program may use (or KORVANE_THREADS) */
  /* Called on the calling thread about ten times a second, with the share of the budget spent (0 … 1)
   * and the distance reached so far; may be null. */
  void (*progress)(double done, double distance, void* user_data);
  void* user_data;
  /* When not null, the match stops soon after *cancel becomes non-zero (set from another thread, or from
   * the progress callback) and returns KORVANE_CANCELLED. */
  const volatile int* cancel;
} korvane_match_config;

/* A config with every field at its default (every kind, three elements, 30 seconds, seed 0). */
KORVANE_API korvane_match_config korvane_match_config_init(void);

typedef struct korvane_match_report {
  double distance;                /* 0 for the same sound */
  double nearest_preset_distance; /* of the nearest built-in preset as it stands */
  char nearest_preset[64];        /* its name, NUL-terminated */
  int renders;                    /* compositions rendered */
} korvane_match_report;

/* Matches the recording, frames mono samples at KORVANE_SAMPLE_RATE (full scale ±1; resample and mix
 * down other recordings first, as `korvane import --convert` does), and on success replaces the
 * context's document with the composition found: save it with korvane_save_memory, render it with
 * korvane_render_wav. report may be null. Returns KORVANE_INVALID_ARGUMENT (a null pointer where one is
 * needed, an unknown kind, a count or budget outside its range, or no generator left to use),
 * KORVANE_RECORDING_REFUSED (silent, or its sound — from its first to its last moment within 50 dB of its
 * loudest — lasts more than two seconds), KORVANE_CANCELLED, KORVANE_OUT_OF_MEMORY or KORVANE_SYSTEM_ERROR;
 * on failure the document stays as it was. */
KORVANE_API korvane_result korvane_match(korvane_context* context, const float* samples, size_t frames,
                                         const korvane_match_config* config, korvane_match_report* report);

#ifdef __cplusplus
}
#endif

#endif /* KORVANE_H */
