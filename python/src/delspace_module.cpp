// The Python module delspace._delspace on CPython's own C API: a call costs
// little more than the interpreter's own method call, which a generated
// binding would not keep at 16 characters. Every routine copies: a str or a
// bytes object is never changed, and collapse_into() writes only the buffer
// that it is given.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "del_space/del_space.h"

#include <cstring>

namespace {

// Above this size the interpreter's lock is let go around the copy and the
// collapsing, so that other threads run meanwhile; below it, taking it back
// would cost more than the work.
constexpr Py_ssize_t releaseFrom = Py_ssize_t{64} * 1024;

// Strings up to this size are collapsed on the stack and copied once into
// an object of their exact size, which a shrink of a larger one would cost
// more than.
constexpr Py_ssize_t onStack = 1024;

const char* const accepted =
    "a str or a bytes-like object (bytes, bytearray, memoryview, "
    "array, mmap)";

// The class names, interned once, so that the usual call compares pointers.
PyObject* classNames[3];
const char* const classSpelling[3] = {"spaces", "blanks", "whitespace"};
const int classFlags[3] = {DELSPACE_SPACES, DELSPACE_BLANKS, DELSPACE_WHITESPACE};

// The flags for a class name and a per-line choice, or -1 with the error
// set. Per line with every whitespace byte is refused, as the library
// refuses it: a line end could not also separate words.
int flagsOf(const char* function, PyObject* separators, PyObject* perLine)
{
    int flags = DELSPACE_SPACES;
    if (separators != nullptr) {
        int found = -1;
        for (int i = 0; i < 3 && found < 0; ++i) {
            if (separators == classNames[i]) {
                found = i;
            }
        }
        if (found < 0 && PyUnicode_Check(separators)) {
            for (int i = 0; i < 3 && found < 0; ++i) {
                if (PyUnicode_CompareWithASCIIString(separators, classSpelling[i]) == 0) {
                    found = i;
                }
            }
        }
        if (found < 0) {
            if (PyUnicode_Check(separators)) {
                PyErr_Format(PyExc_ValueError,
                             "%s(): separators must be 'spaces', 'blanks' or 'whitespace', not %R",
                             function, separators);
            } else {
                PyErr_Format(
                    PyExc_TypeError,
                    "%s(): separators must be 'spaces', 'blanks' or 'whitespace', not %.100s",
                    function, Py_TYPE(separators)->tp_name);
            }
            return -1;
        }
        flags = classFlags[found];
    }
    if (perLine != nullptr) {
        const int truth = PyObject_IsTrue(perLine);
        if (truth < 0) {
            return -1;
        }
        if (truth != 0) {
            if (flags == DELSPACE_WHITESPACE) {
                PyErr_Format(PyExc_ValueError,
                             "%s(): per_line=True takes separators 'spaces' or 'blanks', not "
                             "'whitespace', whose line feeds would separate words",
                             function);
                return -1;
            }
            flags |= DELSPACE_PER_LINE;
        }
    }
    return flags;
}

// The arguments (text, separators="spaces", *, per_line=False) of a fast
// call, text under its own name: every one may also come by keyword but
// per_line, which only may. Returns false with the error set.
bool parseArguments(const char* function, const char* first, PyObject* const* args,
                    Py_ssize_t nargs, PyObject* kwnames, PyObject** text, PyObject** separators,
                    PyObject** perLine)
{
    if (nargs > 2) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most 2 positional arguments (%zd given)",
                     function, nargs);
        return false;
    }
    *text = nargs > 0 ? args[0] : nullptr;
    *separators = nargs > 1 ? args[1] : nullptr;
    *perLine = nullptr;
    const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t i = 0; i < keywords; ++i) {
        PyObject* const name = PyTuple_GET_ITEM(kwnames, i);
        PyObject** slot = nullptr;
        if (PyUnicode_CompareWithASCIIString(name, first) == 0) {
            slot = text;
        } else if (PyUnicode_CompareWithASCIIString(name, "separators") == 0) {
            slot = separators;
        } else if (PyUnicode_CompareWithASCIIString(name, "per_line") == 0) {
            slot = perLine;
        } else {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", function,
                         name);
            return false;
        }
        if (*slot != nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%U'", function,
                         name);
            return false;
        }
        *slot = args[nargs + i];
    }
    if (*text == nullptr) {
        PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", function, first);
        return false;
    }
    return true;
}

// Collapses data[0, size) where it lies and returns the new length; nothing
// at or past it is written. Per line it is one piece of a stream: the first
// piece writes nothing in front of data, and the end's held bytes fall
// within the result, which is never longer.
std::size_t collapseInPlace(char* data, std::size_t size, int flags)
{
    if ((flags & DELSPACE_PER_LINE) == 0) {
        return delSpaceBufferWith(data, size, flags);
    }
    delSpaceStream stream;
    (void)delSpaceStreamInitWith(&stream, flags);  // flagsOf let only known pairs through
    std::size_t piece = size;
    const char* const final = delSpaceStreamChunk(&stream, data, &piece);
    const auto kept = static_cast<std::size_t>(final - data) + piece;
    return kept + delSpaceStreamEnd(&stream, data + kept);
}

// Collapses a copy of source[0, size) at out, which has room for size bytes,
// and returns the new length.
std::size_t collapseCopy(const char* source, std::size_t size, char* out, int flags)
{
    if (size != 0) {
        std::memcpy(out, source, size);
    }
    return collapseInPlace(out, size, flags);
}

// work() on size bytes, without the interpreter's lock where they are many.
// The objects that it reads or writes stay held by the caller meanwhile.
template <class Work> std::size_t unlocked(Py_ssize_t size, Work&& work)
{
    if (size < releaseFrom) {
        return work();
    }
    PyThreadState* const thread = PyEval_SaveThread();
    const std::size_t result = work();
    PyEval_RestoreThread(thread);
    return result;
}

// collapseCopy without the interpreter's lock for large sizes.
std::size_t collapseCopyReleasing(const char* source, Py_ssize_t size, char* out, int flags)
{
    return unlocked(
        size, [&] { return collapseCopy(source, static_cast<std::size_t>(size), out, flags); });
}

// A new bytes object of the collapsed source[0, size).
PyObject* collapsedBytes(const char* source, Py_ssize_t size, int flags)
{
    if (size <= onStack) {
        char out[onStack];
        const std::size_t length = collapseCopy(source, static_cast<std::size_t>(size), out, flags);
        return PyBytes_FromStringAndSize(out, static_cast<Py_ssize_t>(length));
    }
    PyObject* result = PyBytes_FromStringAndSize(nullptr, size);
    if (result == nullptr) {
        return nullptr;
    }
    const std::size_t length =
        collapseCopyReleasing(source, size, PyBytes_AS_STRING(result), flags);
    if (_PyBytes_Resize(&result, static_cast<Py_ssize_t>(length)) != 0) {
        return nullptr;
    }
    return result;
}

// A str of one byte a character (ASCII or Latin-1) collapsed straight into
// the new object. Only ASCII separators go, so every character above them
// stays, and with it the kind that the new string must have.
PyObject* collapsedOneByteString(PyObject* text, int flags)
{
    const auto* source = static_cast<const char*>(PyUnicode_DATA(text));
    const Py_ssize_t size = PyUnicode_GET_LENGTH(text);
    const Py_UCS4 widest = PyUnicode_IS_ASCII(text) ? 127 : 255;
    if (size <= onStack) {
        char out[onStack];
        const auto length = static_cast<Py_ssize_t>(
            collapseCopy(source, static_cast<std::size_t>(size), out, flags));
        PyObject* result = PyUnicode_New(length, length == 0 ? 0 : widest);
        if (result != nullptr && length != 0) {
            std::memcpy(PyUnicode_DATA(result), out, static_cast<std::size_t>(length));
        }
        return result;
    }
    PyObject* result = PyUnicode_New(size, widest);
    if (result == nullptr) {
        return nullptr;
    }
    const std::size_t length =
        collapseCopyReleasing(source, size, static_cast<char*>(PyUnicode_DATA(result)), flags);
    if (PyUnicode_Resize(&result, static_cast<Py_ssize_t>(length)) != 0) {
        return nullptr;
    }
    return result;
}

// A str of wider characters goes through UTF-8, where the separators, being
// ASCII, are bytes of their own and no other character holds such a byte;
// lone surrogates pass through both ways.
PyObject* collapsedWideString(PyObject* text, int flags)
{
    PyObject* encoded = PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass");
    if (encoded == nullptr) {
        return nullptr;
    }
    const Py_ssize_t size = PyBytes_GET_SIZE(encoded);
    char* const data = PyBytes_AS_STRING(encoded);
    // The encoded copy is ours alone: collapsed where it lies.
    const std::size_t length = unlocked(
        size, [&] { return collapseInPlace(data, static_cast<std::size_t>(size), flags); });
    PyObject* const result =
        PyUnicode_DecodeUTF8(data, static_cast<Py_ssize_t>(length), "surrogatepass");
    Py_DECREF(encoded);
    return result;
}

// A C-contiguous buffer of obj, writable if asked; false with a TypeError
// that names what is accepted.
bool bufferOf(const char* function, PyObject* obj, Py_buffer* view, bool writable)
{
    if (!PyObject_CheckBuffer(obj)) {
        PyErr_Format(PyExc_TypeError, "%s() takes %s, not %.100s", function,
                     writable ? "a writable bytes-like object (bytearray, mmap, a memoryview, "
                                "a NumPy uint8 array)"
                              : accepted,
                     Py_TYPE(obj)->tp_name);
        return false;
    }
    if (PyObject_GetBuffer(obj, view, PyBUF_C_CONTIGUOUS | (writable ? PyBUF_WRITABLE : 0)) != 0) {
        if (PyErr_ExceptionMatches(PyExc_BufferError)) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError,
                         "%s() takes a %sC-contiguous buffer; this %.100s is not%s", function,
                         writable ? "writable " : "", Py_TYPE(obj)->tp_name,
                         writable ? " (read-only or strided)" : " (strided)");
        }
        return false;
    }
    return true;
}

PyObject* collapse(PyObject* /*module*/, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    PyObject* text = nullptr;
    PyObject* separators = nullptr;
    PyObject* perLine = nullptr;
    if (!parseArguments("collapse", "text", args, nargs, kwnames, &text, &separators, &perLine)) {
        return nullptr;
    }
    const int flags = flagsOf("collapse", separators, perLine);
    if (flags < 0) {
        return nullptr;
    }
    if (PyUnicode_Check(text)) {
        return PyUnicode_KIND(text) == PyUnicode_1BYTE_KIND ? collapsedOneByteString(text, flags)
                                                            : collapsedWideString(text, flags);
    }
    Py_buffer view;
    if (!bufferOf("collapse", text, &view, false)) {
        return nullptr;
    }
    PyObject* const result = collapsedBytes(static_cast<const char*>(view.buf), view.len, flags);
    PyBuffer_Release(&view);
    return result;
}

PyObject* collapseInto(PyObject* /*module*/, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames)
{
    PyObject* buffer = nullptr;
    PyObject* separators = nullptr;
    PyObject* perLine = nullptr;
    if (!parseArguments("collapse_into", "buffer", args, nargs, kwnames, &buffer, &separators,
                        &perLine)) {
        return nullptr;
    }
    const int flags = flagsOf("collapse_into", separators, perLine);
    if (flags < 0) {
        return nullptr;
    }
    Py_buffer view;
    if (!bufferOf("collapse_into", buffer, &view, true)) {
        return nullptr;
    }
    auto* const data = static_cast<char*>(view.buf);
    const auto size = static_cast<std::size_t>(view.len);
    const std::size_t length =
        unlocked(view.len, [&] { return collapseInPlace(data, size, flags); });
    PyBuffer_Release(&view);
    return PyLong_FromSize_t(length);
}

// A stream of pieces. Its calls keep the interpreter's lock, so that two
// threads feeding one stream take turns and its state stays whole.
struct StreamObject {
    PyObject_HEAD delSpaceStream state;
};

int streamInit(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* names[] = {"separators", "per_line", nullptr};
    PyObject* separators = nullptr;
    PyObject* perLine = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$O:Stream", const_cast<char**>(names),
                                     &separators, &perLine)) {
        return -1;
    }
    const int flags = flagsOf("Stream", separators, perLine);
    if (flags < 0) {
        return -1;
    }
    (void)delSpaceStreamInitWith(&reinterpret_cast<StreamObject*>(self)->state, flags);
    return 0;
}

PyObject* streamFeed(PyObject* self, PyObject* data)
{
    if (PyUnicode_Check(data)) {
        PyErr_SetString(PyExc_TypeError,
                        "feed() takes a bytes-like object (bytes, bytearray, memoryview, array, "
                        "mmap), not str: encode it first");
        return nullptr;
    }
    Py_buffer view;
    if (!bufferOf("feed", data, &view, false)) {
        return nullptr;
    }
    PyObject* result = PyBytes_FromStringAndSize(nullptr, view.len + DELSPACE_STREAM_HOLD);
    if (result != nullptr) {
        const std::size_t length = delSpaceStreamChunkTo(
            &reinterpret_cast<StreamObject*>(self)->state, static_cast<const char*>(view.buf),
            static_cast<std::size_t>(view.len), PyBytes_AS_STRING(result));
        (void)_PyBytes_Resize(&result, static_cast<Py_ssize_t>(length));
    }
    PyBuffer_Release(&view);
    return result;
}

PyObject* streamEnd(PyObject* self, PyObject* /*unused*/)
{
    char out[DELSPACE_STREAM_HOLD];
    const std::size_t length =
        delSpaceStreamEnd(&reinterpret_cast<StreamObject*>(self)->state, out);
    return PyBytes_FromStringAndSize(out, static_cast<Py_ssize_t>(length));
}

PyMethodDef streamMethods[] = {
    {"feed", streamFeed, METH_O,
     "feed($self, data, /)\n--\n\nCollapses the next piece of the stream and returns the bytes "
     "that "
     "are final so far. A space after a word, and per line a CR behind it, is held back until "
     "the next piece or end() shows what follows."},
    {"end", streamEnd, METH_NOARGS,
     "end($self, /)\n--\n\nEnds the stream and returns the held-back bytes that the end makes "
     "final. "
     "The stream then starts afresh, of the same kind."},
    {nullptr, nullptr, 0, nullptr}};

PyType_Slot streamSlots[] = {
    {Py_tp_doc,
     const_cast<char*>(
         "Stream(separators='spaces', *, per_line=False)\n--\n\n"
         "Collapses a text that comes in pieces: any split gives the output of the whole. It "
         "takes bytes-like pieces only.")},
    {Py_tp_init, reinterpret_cast<void*>(streamInit)},
    {Py_tp_new, reinterpret_cast<void*>(PyType_GenericNew)},
    {Py_tp_methods, streamMethods},
    {0, nullptr}};

PyType_Spec streamSpec = {"delspace.Stream", sizeof(StreamObject), 0, Py_TPFLAGS_DEFAULT,
                          streamSlots};

PyMethodDef methods[] = {
    {"collapse", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(collapse)),
     METH_FASTCALL | METH_KEYWORDS,
     "collapse(text, separators='spaces', *, per_line=False)\n--\n\n"
     "Returns text with every run of separators between words made one space, and those "
     "before the first and after the last word gone: a str for a str, bytes for any other "
     "C-contiguous buffer, taken as raw bytes. separators is 'spaces' (0x20 alone), 'blanks' "
     "(space and tab) or 'whitespace' (space, tab, LF, VT, FF, CR). per_line=True collapses "
     "each line on its own: a line ends at LF, and the LF, with a CR right before it, stays."},
    {"collapse_into", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(collapseInto)),
     METH_FASTCALL | METH_KEYWORDS,
     "collapse_into(buffer, separators='spaces', *, per_line=False)\n--\n\n"
     "Collapses a writable C-contiguous buffer in place, as collapse() does, and returns the "
     "new length. Nothing at or past that length is written, and the buffer keeps its size."},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef moduleDef = {PyModuleDef_HEAD_INIT,
                         "delspace._delspace",
                         "Collapses runs of spaces, with the del_space library's SIMD engine.",
                         -1,
                         methods,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr};

}  // namespace

// The name that CPython looks for, underscores and all.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
PyMODINIT_FUNC PyInit__delspace()
{
    for (int i = 0; i < 3; ++i) {
        if (classNames[i] == nullptr &&
            (classNames[i] = PyUnicode_InternFromString(classSpelling[i])) == nullptr) {
            return nullptr;
        }
    }
    PyObject* module = PyModule_Create(&moduleDef);
    if (module == nullptr) {
        return nullptr;
    }
    PyObject* const stream = PyType_FromSpec(&streamSpec);
    if (stream == nullptr || PyModule_AddObject(module, "Stream", stream) != 0 ||
        PyModule_AddStringConstant(module, "__version__", DELSPACE_VERSION) != 0) {
        Py_XDECREF(stream);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
