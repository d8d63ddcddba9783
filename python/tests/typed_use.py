"""Calls as a typed program makes them, for mypy --strict: a str gives a str,
any other buffer bytes."""

import array

import delspace

text: str = delspace.collapse("  a  b ", "blanks", per_line=True)
data: bytes = delspace.collapse(b"  a  b ")
more: bytes = delspace.collapse(array.array("B", b" a "), "whitespace")
length: int = delspace.collapse_into(bytearray(b" a "))
stream = delspace.Stream("blanks", per_line=True)
piece: bytes = stream.feed(memoryview(b" a ")) + stream.end()
version: str = delspace.__version__
