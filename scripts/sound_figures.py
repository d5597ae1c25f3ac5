"""What a sound effect measures, in figures a sound designer reads, and the judge that names its category.

The figures of one mono sound at 44100 Hz (`measure`):

  duration_ms     from the first to the last 5 ms block within 40 dB of the loudest block
  attack_ms       from that first block to the first one within 3 dB of the loudest
  decay_ms        from the loudest block to the last one within 20 dB of it
  centroid_hz     the power-weighted mean frequency of the whole sound
  movement_oct    how far the centroid wanders: the energy-weighted spread, in octaves, of the centroid
                  of each 46 ms frame
  flatness        the spectral flatness (geometric over arithmetic mean of the power, 100 Hz - 5 kHz) of
                  a frame, energy-weighted over the frames: near 1 for white noise, near 0 for a tone
  bandwidth_oct   octaves between the frequencies below which 10 % and 90 % of the power lie
  low_share       the share of the power below 200 Hz
  crest_db        the sample peak over the RMS of the sound, in dB
  tonality        the share of each frame's power in its strongest 1 % of bins, energy-weighted: near 1
                  for a few steady partials, about 0.06 for noise

The frames are 2048 samples with a Hann window, 512 apart; frames more than 30 dB below the loudest
take no part. The judge (`Judge`) knows only the figures of the reference sounds: it standardises
them (logarithms of the times, the centroid and the shares first) and lets the nearest references
vote, each vote weighted by one over its category's size so that a large category does not win by
its numbers.
"""
import math

import numpy as np

RATE = 44100
BLOCK = 220  # 5 ms of samples: the envelope's resolution
FRAME = 2048  # 46 ms: the spectrum's frame
HOP = 512
SPAN_DB = 40.0
ATTACK_DB = 3.0
DECAY_DB = 20.0
FRAME_FLOOR_DB = 30.0
LOW_BAND_HZ = 200.0
FLAT_LOW_HZ, FLAT_HIGH_HZ = 100.0, 5000.0
FLOOR_HZ = 30.0  # below it lie rumble and offsets of the recording, not the sound
STRONGEST_SHARE = 0.01

FIGURES = ["duration_ms", "attack_ms", "decay_ms", "centroid_hz", "movement_oct", "flatness",
           "bandwidth_oct", "low_share", "crest_db", "tonality"]

# How each figure is put on a scale where distances mean the same everywhere, for the judge.
_SCALES = {
    "duration_ms": lambda v: math.log(v + 5.0),
    "attack_ms": lambda v: math.log(v + 5.0),
    "decay_ms": lambda v: math.log(v + 5.0),
    "centroid_hz": lambda v: math.log2(max(v, 20.0)),
    "movement_oct": lambda v: v,
    "flatness": lambda v: math.log(v + 1e-4),
    "bandwidth_oct": lambda v: v,
    "low_share": lambda v: math.log(v + 1e-3),
    "crest_db": lambda v: v,
    "tonality": lambda v: math.log(v + 1e-3),
}


def _levels_db(samples):
    blocks = len(samples) // BLOCK
    if blocks == 0:
        return np.array([-200.0])
    power = np.mean(np.square(samples[:blocks * BLOCK].reshape(blocks, BLOCK)), axis=1)
    return 10.0 * np.log10(power + 1e-20)


def measure(samples):
    """The figures of a mono sound (floats at 44100 Hz, any scale), or None for silence."""
    samples = np.asarray(samples, dtype=np.float64)
    if len(samples) < BLOCK or not np.any(samples):
        return None
    levels = _levels_db(samples)
    loudest = int(np.argmax(levels))
    top = levels[loudest]
    audible = np.nonzero(levels >= top - SPAN_DB)[0]
    first, last = int(audible[0]), int(audible[-1])
    near_top = np.nonzero(levels[first:] >= top - ATTACK_DB)[0]
    attack_blocks = int(near_top[0])
    after = np.nonzero(levels[loudest:] >= top - DECAY_DB)[0]
    decay_blocks = int(after[-1]) + 1
    block_ms = 1000.0 * BLOCK / RATE

    sound = samples[first * BLOCK:(last + 1) * BLOCK]
    rms = math.sqrt(float(np.mean(np.square(sound))))
    crest = 20.0 * math.log10(float(np.max(np.abs(sound))) / rms) if rms > 0 else 0.0

    padded = np.concatenate([sound, np.zeros(max(0, FRAME - len(sound)) + FRAME // 2)])
    count = 1 + (len(padded) - FRAME) // HOP
    window = np.hanning(FRAME)
    frames = np.lib.stride_tricks.sliding_window_view(padded, FRAME)[::HOP][:count] * window
    power = np.square(np.abs(np.fft.rfft(frames, axis=1)))
    frequencies = np.fft.rfftfreq(FRAME, 1.0 / RATE)
    heard = frequencies >= FLOOR_HZ
    power, frequencies = power[:, heard], frequencies[heard]
    energy = power.sum(axis=1)
    active = energy >= energy.max() * 10 ** (-FRAME_FLOOR_DB / 10)
    power, energy = power[active], energy[active]
    weights = energy / energy.sum()

    spectrum = power.sum(axis=0)
    total = spectrum.sum()
    centroid = float((frequencies * spectrum).sum() / total)
    frame_centroids = np.log2(np.maximum((power * frequencies).sum(axis=1) / energy, 20.0))
    mean_octave = float((weights * frame_centroids).sum())
    movement = math.sqrt(float((weights * np.square(frame_centroids - mean_octave)).sum()))

    band = (frequencies >= FLAT_LOW_HZ) & (frequencies <= FLAT_HIGH_HZ)
    banded = power[:, band] + 1e-12 * energy[:, None] / power.shape[1]
    flatness = np.exp(np.mean(np.log(banded), axis=1)) / np.mean(banded, axis=1)
    cumulative = np.cumsum(spectrum) / total
    low_edge = max(float(frequencies[np.searchsorted(cumulative, 0.1)]), 20.0)
    high_edge = max(float(frequencies[np.searchsorted(cumulative, 0.9)]), low_edge)
    strongest = max(1, int(round(STRONGEST_SHARE * power.shape[1])))
    peaks = np.sort(power, axis=1)[:, -strongest:].sum(axis=1) / energy

    return {
        "duration_ms": (last - first + 1) * block_ms,
        "attack_ms": attack_blocks * block_ms,
        "decay_ms": decay_blocks * block_ms,
        "centroid_hz": centroid,
        "movement_oct": movement,
        "flatness": float((weights * flatness).sum()),
        "bandwidth_oct": math.log2(high_edge / low_edge),
        "low_share": float(spectrum[frequencies < LOW_BAND_HZ].sum() / total),
        "crest_db": crest,
        "tonality": float((weights * peaks).sum()),
    }


def read_wav(path_or_bytes):
    """The samples of a 16-bit PCM WAV file (what `korvane render` writes), mono, as floats."""
    import io
    import wave
    source = io.BytesIO(path_or_bytes) if isinstance(path_or_bytes, (bytes, bytearray)) else path_or_bytes
    with wave.open(source, "rb") as sound:
        if sound.getsampwidth() != 2:
            raise ValueError("not 16-bit PCM")
        channels = sound.getnchannels()
        data = np.frombuffer(sound.readframes(sound.getnframes()), dtype="<i2").astype(np.float64)
    return data.reshape(-1, channels).mean(axis=1) / 32768.0


def scaled(figures):
    return np.array([_SCALES[name](figures[name]) for name in FIGURES])


class Judge:
    """Names the category whose reference sounds lie nearest, by weighted votes of the k nearest."""

    def __init__(self, references, neighbours=5):
        # references: a list of (category, figures, group); the group is the recording session, so
        # that a cross-validation can leave out whole sessions.
        self.categories = [category for category, _, _ in references]
        self.groups = [group for _, _, group in references]
        points = np.array([scaled(figures) for _, figures, _ in references])
        self.mean = points.mean(axis=0)
        self.spread = points.std(axis=0) + 1e-9
        self.points = (points - self.mean) / self.spread
        self.neighbours = neighbours
        sizes = {}
        for category in self.categories:
            sizes[category] = sizes.get(category, 0) + 1
        self.vote = np.array([1.0 / sizes[category] for category in self.categories])

    def _classify(self, point, allowed):
        distances = np.sqrt(np.square(self.points - point).sum(axis=1))
        distances[~allowed] = np.inf
        nearest = np.argsort(distances)[:self.neighbours]
        tally = {}
        for i in nearest:
            tally[self.categories[i]] = tally.get(self.categories[i], 0.0) + self.vote[i]
        return max(sorted(tally), key=lambda category: tally[category])

    def classify(self, figures):
        point = (scaled(figures) - self.mean) / self.spread
        return self._classify(point, np.ones(len(self.points), dtype=bool))

    def cross_validate(self, by_group):
        """How often a reference is put in its own category when it (or its whole session) is unseen."""
        right, per_category = 0, {}
        groups = np.array(self.groups)
        for i, point in enumerate(self.points):
            allowed = groups != self.groups[i] if by_group else np.arange(len(self.points)) != i
            hit = self._classify(point, allowed) == self.categories[i]
            right += hit
            seen, hits = per_category.get(self.categories[i], (0, 0))
            per_category[self.categories[i]] = (seen + 1, hits + hit)
        return right / len(self.points), per_category


def read_references(path):
    """The reference list: (package, path, category, group, figures) of each measured sound."""
    references = []
    with open(path, encoding="utf-8") as listing:
        header = None
        for line in listing:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if header is None:
                header = fields
                continue
            row = dict(zip(header, fields))
            figures = {name: float(row[name]) for name in FIGURES} if row.get(FIGURES[0]) else None
            references.append((row["package"], row["path"], row["category"], row["group"], figures))
    return references


PERCENTILE_POINTS = (10, 25, 50, 75, 90)


def percentiles(values):
    return [float(np.percentile(values, p)) for p in PERCENTILE_POINTS]


def rank_in(value, sorted_values):
    """Where value falls among a category's references, 0 … 100, on the scale of `percentiles` (the
    10th percentile is 10): its position between the sorted values, interpolated."""
    values = np.asarray(sorted_values)
    position = float(np.interp(value, values, np.arange(len(values))))
    return 100.0 * position / max(1, len(values) - 1)
