"""A program that uses the module as its hints describe it; `mypy --strict` must accept it (and the
module's own hints) as it stands."""

from array import array
from typing import Dict, List

import korvane


def loudest(path: str) -> float:
    samples: "array[float]" = korvane.render(path)
    return max((abs(sample) for sample in samples), default=0.0)


def design() -> bytes:
    with korvane.Document(threads=1) as document:
        index: int = document.add_element("swing", start=0, row=2)
        document.set_param(index, "seed", 12)
        document.set_element(index, length=100, muted=False)
        params: Dict[str, int] = document.elements[index]["params"]
        names: List[str] = korvane.param_names("swing")
        assert list(params) == names
        wav: bytes = document.render_wav()
        shorts: "array[int]" = document.render_s16()
        assert len(wav) == 44 + 2 * len(shorts)
        return document.save()


def reason(data: bytes) -> str:
    try:
        korvane.render_wav(data)
    except korvane.ParameterFileError as error:
        return error.reason
    return ""


def matched(recording: "array[float]") -> float:
    document, report = korvane.match(recording, kinds=["swing"], elements=1, seconds=0.1, seed=2,
                                     progress=lambda done, distance: done > 2.0)
    with document:
        distance: float = report["distance"]
        nearest: str = report["nearest_preset"]
        assert nearest and document.save()
        return distance
