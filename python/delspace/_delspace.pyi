from typing import Literal, final, overload

from _typeshed import ReadableBuffer, WriteableBuffer

_Separators = Literal["spaces", "blanks", "whitespace"]

__version__: str

@overload
def collapse(text: str, separators: _Separators = "spaces", *, per_line: bool = False) -> str: ...
@overload
def collapse(text: ReadableBuffer, separators: _Separators = "spaces", *,
             per_line: bool = False) -> bytes: ...
def collapse_into(buffer: WriteableBuffer, separators: _Separators = "spaces", *,
                  per_line: bool = False) -> int: ...

@final
class Stream:
    def __init__(self, separators: _Separators = "spaces", *, per_line: bool = False) -> None: ...
    def feed(self, data: ReadableBuffer, /) -> bytes: ...
    def end(self) -> bytes: ...
