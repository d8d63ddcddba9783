"""Collapses runs of spaces in text, with the del_space library's SIMD engine.

Every run of separators between two words becomes one space, and those
before the first and after the last word go. The separators are one of three
ASCII classes: "spaces" (0x20 alone), "blanks" (space and tab) or
"whitespace" (space, tab, LF, VT, FF and CR); every other character, or
byte, belongs to a word.

    >>> import delspace
    >>> delspace.collapse("  two   words  ")
    'two words'
    >>> delspace.collapse(b" a\\t\\tb \\n", "whitespace")
    b'a b'
    >>> delspace.collapse("  a  b \\r\\n  c ", per_line=True)
    'a b\\r\\nc'
"""

from ._delspace import Stream, __version__, collapse, collapse_into

__all__ = ["Stream", "__version__", "collapse", "collapse_into"]
