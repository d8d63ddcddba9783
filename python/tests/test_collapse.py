"""delspace against a small model of its own here: each class, whole and per
line, str of every kind and every bytes-like, the stream over any split, the
buffers edited in place, the errors, and inputs large enough to be collapsed
without the interpreter's lock."""

import array
import mmap
import re
import threading

import numpy
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import delspace

SEPARATORS = {"spaces": " ", "blanks": " \t", "whitespace": " \t\n\v\f\r"}
MODES = [("spaces", False), ("blanks", False), ("whitespace", False),
         ("spaces", True), ("blanks", True)]


def model(text, separators="spaces", per_line=False):
    """The rule on a str or on bytes: each run of separators between two
    words one space, none at either end; per line, each line on its own,
    its LF and a CR right before it kept as its end."""
    if isinstance(text, bytes):
        return model(text.decode("latin-1"), separators, per_line).encode("latin-1")
    if per_line:
        lines = text.split("\n")
        ends = ["\r\n" if line.endswith("\r") else "\n" for line in lines[:-1]] + [""]
        bodies = [line[:-1] if end == "\r\n" else line for line, end in zip(lines, ends)]
        return "".join(model(body, separators) + end for body, end in zip(bodies, ends))
    words = re.split("[" + re.escape(SEPARATORS[separators]) + "]", text)
    return " ".join(word for word in words if word)


CASES = [
    # (input, separators, per_line, expected)
    ("   Test    string    2   ", "spaces", False, "Test string 2"),
    ("", "spaces", False, ""),
    ("     ", "spaces", False, ""),
    ("word", "spaces", False, "word"),
    (" a\t\tb \n", "spaces", False, "a\t\tb \n"),
    (" a\t\tb \n", "blanks", False, "a b \n"),
    (" a\t\tb \n", "whitespace", False, "a b"),
    ("  a   b  \r\n  c \n\n", "spaces", True, "a b\r\nc\n\n"),
    ("a \t\r\n", "blanks", True, "a\r\n"),
    ("a \r \n", "spaces", True, "a \r\n"),
    ("a\0  b\xff", "spaces", False, "a\0 b\xff"),
    ("  \u00e9t\u00e9   \u00e0  ", "spaces", False, "\u00e9t\u00e9 \u00e0"),
    ("\u3000a\u3000 \u2003 b\u00a0", "whitespace", False, "\u3000a\u3000 \u2003 b\u00a0"),
    ("  \U0001F600   \ud800  x ", "spaces", False, "\U0001F600 \ud800 x"),
    ("\x1c a \x1f", "whitespace", False, "\x1c a \x1f"),
]


@pytest.mark.parametrize("text, separators, per_line, expected", CASES)
def test_cases(text, separators, per_line, expected):
    assert delspace.collapse(text, separators, per_line=per_line) == expected
    if max(map(ord, text), default=0) < 256:
        raw = text.encode("latin-1")
        assert delspace.collapse(raw, separators, per_line=per_line) == \
            expected.encode("latin-1")


# Text rich in separators, line ends and characters of every width.
PIECES = [" ", "  ", " " * 70, "\t", "\r", "\n", "\r\n", "\v", "\f", "a", "word", "\0",
          "\u00ff", "\u00e9", "\u20ac", "\U0001F600", "\ud800", "\udfff", "\u3000"]
texts = st.lists(st.sampled_from(PIECES) | st.characters(blacklist_categories=()),
                 max_size=300).map("".join)
byte_texts = st.lists(st.sampled_from([" ", "  ", " " * 70, "\t", "\r", "\n", "\r\n", "a", "\0",
                                       "\xff", "\x80"]), max_size=300).map(
    lambda pieces: "".join(pieces).encode("latin-1"))
modes = st.sampled_from(MODES)


@given(texts, modes)
def test_str_of_every_kind(text, mode):
    separators, per_line = mode
    result = delspace.collapse(text, separators, per_line=per_line)
    assert type(result) is str
    assert result == model(text, separators, per_line)  # kind and length included


@given(byte_texts, modes)
def test_every_bytes_like(data, mode):
    separators, per_line = mode
    expected = model(data, separators, per_line)
    for form in (data, bytearray(data), memoryview(data), array.array("B", data),
                 numpy.frombuffer(data, dtype=numpy.uint8)):
        result = delspace.collapse(form, separators, per_line=per_line)
        assert type(result) is bytes
        assert result == expected


def test_mmap_and_a_multidimensional_array():
    data = b"  a  b \n  c  " * 10
    with mmap.mmap(-1, len(data)) as mapped:
        mapped.write(data)
        assert delspace.collapse(mapped) == model(data)
    square = numpy.frombuffer(data[:100], dtype=numpy.uint8).reshape(10, 10)
    assert delspace.collapse(square) == model(data[:100])


@given(byte_texts, modes)
def test_into_writes_nothing_past_the_result(data, mode):
    separators, per_line = mode
    expected = model(data, separators, per_line)
    buffer = bytearray(data)
    length = delspace.collapse_into(buffer, separators, per_line=per_line)
    assert bytes(buffer[:length]) == expected
    assert buffer[length:] == data[length:]
    assert len(buffer) == len(data)


def test_into_every_writable_buffer():
    data = b"  a   b  \r\n"
    slice_of = bytearray(b"xx" + data + b"yy")
    assert delspace.collapse_into(memoryview(slice_of)[2:-2], per_line=True) == 5
    assert slice_of == b"xx" + b"a b\r\n" + data[5:] + b"yy"
    with mmap.mmap(-1, len(data)) as mapped:
        mapped.write(data)
        assert mapped[:delspace.collapse_into(mapped)] == b"a b \r\n"
    values = numpy.frombuffer(bytearray(data), dtype=numpy.uint8)
    assert values[:delspace.collapse_into(values, "whitespace")].tobytes() == b"a b"


@given(byte_texts, modes, st.lists(st.integers(min_value=0, max_value=300), max_size=8))
def test_stream_over_any_split(data, mode, cuts):
    separators, per_line = mode
    stream = delspace.Stream(separators, per_line=per_line)
    bounds = [0] + sorted(min(cut, len(data)) for cut in cuts) + [len(data)]
    for _ in range(2):  # after end() it starts afresh
        out = b"".join(stream.feed(data[a:b]) for a, b in zip(bounds, bounds[1:]))
        assert out + stream.end() == model(data, separators, per_line)


def test_one_stream_fed_by_two_threads_at_once():
    stream = delspace.Stream(per_line=True)
    piece = b"a  b \r\n  "
    out = []

    def feed():
        for _ in range(2000):
            out.append(stream.feed(piece))

    threads = [threading.Thread(target=feed) for _ in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert b"".join(out) + stream.end() == model(piece * 4000, per_line=True)


def test_large_inputs_on_many_threads():
    """Above 64 KiB the work goes on without the interpreter's lock."""
    text = ("  some   words \t and\r\n   more  " * 200_000)[:5_000_000]
    expected = {mode: model(text, *mode) for mode in MODES}
    failures = []

    def work(mode):
        separators, per_line = mode
        if delspace.collapse(text, separators, per_line=per_line) != expected[mode]:
            failures.append(("str", mode))
        wide = delspace.collapse(text + "\u20ac", separators, per_line=per_line)
        if wide != model(text + "\u20ac", separators, per_line):
            failures.append(("wide str", mode))
        buffer = bytearray(text.encode())
        length = delspace.collapse_into(buffer, separators, per_line=per_line)
        if bytes(buffer[:length]).decode() != expected[mode]:
            failures.append(("into", mode))

    threads = [threading.Thread(target=work, args=(mode,)) for mode in MODES]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


ERRORS = [
    (lambda: delspace.collapse(1), TypeError, "str or a bytes-like object"),
    (lambda: delspace.collapse(["a"]), TypeError, "not list"),
    (lambda: delspace.collapse(memoryview(b"abcd")[::2]), TypeError, "C-contiguous"),
    (lambda: delspace.collapse("a", "tabs"), ValueError, "'spaces', 'blanks' or 'whitespace'"),
    (lambda: delspace.collapse("a", 2), TypeError, "'spaces', 'blanks' or 'whitespace'"),
    (lambda: delspace.collapse("a", "whitespace", per_line=True), ValueError, "per_line"),
    (lambda: delspace.collapse("a", "spaces", True), TypeError, "at most 2 positional"),
    (lambda: delspace.collapse(), TypeError, "missing required argument 'text'"),
    (lambda: delspace.collapse("a", wrong=1), TypeError, "unexpected keyword argument 'wrong'"),
    (lambda: delspace.collapse("a", "spaces", separators="blanks"), TypeError, "multiple"),
    (lambda: delspace.collapse_into(b"abc"), TypeError, "writable"),
    (lambda: delspace.collapse_into("abc"), TypeError, "writable bytes-like"),
    (lambda: delspace.collapse_into(bytearray(b"abcd"), "any"), ValueError, "'whitespace'"),
    (lambda: delspace.Stream("whitespace", per_line=True), ValueError, "per_line"),
    (lambda: delspace.Stream("none"), ValueError, "'blanks'"),
    (lambda: delspace.Stream().feed("text"), TypeError, "not str"),
    (lambda: delspace.Stream().feed(3), TypeError, "bytes-like"),
]


@pytest.mark.parametrize("call, error, message", ERRORS)
def test_errors(call, error, message):
    with pytest.raises(error, match=re.escape(message)):
        call()


def test_version_and_keywords():
    assert re.fullmatch(r"[0-9]+\.[0-9]+\.[0-9]+", delspace.__version__)
    assert delspace.collapse(text=" a  b ", separators="blanks", per_line=False) == "a b"
    assert delspace.collapse_into(buffer=bytearray(b" a ")) == 1


@settings(max_examples=30)
@given(st.integers(min_value=0, max_value=3 << 20))
def test_runs_across_any_size(size):
    data = (b"ab   " * (size // 5 + 1))[:size]
    assert delspace.collapse(data) == model(data)
