/* vetsi for Python: the conversions and the extended type over the C
   interface, with CPython's stable ABI (3.10 on), so that one build serves
   every CPython from 3.10. The module functions take their arguments as
   vectors (METH_O, METH_FASTCALL), and texts are read as UTF-8, which CPython
   keeps for an ASCII str as its characters themselves: reading one copies
   nothing, so that a call costs little more than the conversion itself. */
#define Py_LIMITED_API 0x030A0000
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "vetsi/version.h"
#include "vetsi/vetsi.h"

/* The library's version, as vetsi/version.h gives it. */
#define VETSI_TEXT(x) #x
#define VETSI_VERSION_OF(major, minor, patch) \
  VETSI_TEXT(major) "." VETSI_TEXT(minor) "." VETSI_TEXT(patch)
#define VETSI_VERSION_TEXT \
  VETSI_VERSION_OF(VETSI_VERSION_MAJOR, VETSI_VERSION_MINOR, VETSI_VERSION_PATCH)

/* Py_BEGIN_ALLOW_THREADS where a condition holds. */
#define ALLOW_THREADS_IF(condition) \
  {                                 \
    PyThreadState* _save = (condition) ? PyEval_SaveThread() : NULL;
#define END_ALLOW_THREADS_IF                      \
  if (_save != NULL) PyEval_RestoreThread(_save); \
  }

static PyObject* ParseError;
static PyObject* InvalidOperation;
static PyTypeObject* ExtendedType;

typedef struct {
  PyObject_HEAD vetsi_extended value;
} ExtendedObject;

/* The exception class of each status, from the package's one table of
   statuses (vetsi/_statuses.py), handed over at import by set_errors. */
#define STATUS_COUNT 16
static PyObject* error_classes[STATUS_COUNT];

/* Raises the exception of a status, with the library's text as its message;
   a reading's error carries the 1-based position where the text breaks, and
   a bulk call's error the failing item's index (none where index < 0). */
static PyObject* raise_error(vetsi_status status, int position, Py_ssize_t index) {
  const char* message = vetsi_status_message(status);
  PyObject* error_class;
  PyObject* error;
  int failed = 0;
  if ((unsigned)status >= STATUS_COUNT || error_classes[status] == NULL) {
    PyErr_Format(PyExc_SystemError, "vetsi: status %d has no exception class", (int)status);
    return NULL;
  }
  error_class = error_classes[status];
  error = PyObject_CallFunction(error_class, "s", message);
  if (error == NULL) return NULL;
  if (status == VETSI_INVALID_ARGUMENT) {
    PyObject* at = PyLong_FromLong(position);
    failed = at == NULL || PyObject_SetAttrString(error, "position", at) < 0;
    Py_XDECREF(at);
  }
  if (!failed && index >= 0) {
    PyObject* at = PyLong_FromSsize_t(index);
    failed = at == NULL || PyObject_SetAttrString(error, "index", at) < 0;
    Py_XDECREF(at);
  }
  if (!failed) PyErr_SetObject(error_class, error);
  Py_DECREF(error);
  return NULL;
}

static PyObject* raise_status(vetsi_status status, int position) {
  return raise_error(status, position, -1);
}

/* set_errors({status: exception class}): the table of statuses. */
static PyObject* set_errors(PyObject* module, PyObject* table) {
  PyObject* key;
  PyObject* value;
  Py_ssize_t at = 0;
  (void)module;
  if (!PyDict_Check(table)) {
    PyErr_SetString(PyExc_TypeError, "expected a dict");
    return NULL;
  }
  while (PyDict_Next(table, &at, &key, &value)) {
    const long status = PyLong_AsLong(key);
    if (status == -1 && PyErr_Occurred()) return NULL;
    if (status < 0 || status >= STATUS_COUNT) {
      PyErr_Format(PyExc_ValueError, "no status %ld", status);
      return NULL;
    }
    Py_INCREF(value);
    Py_XDECREF(error_classes[status]);
    error_classes[status] = value;
  }
  Py_RETURN_NONE;
}

/* TypeError: "<expected>, got <the object's type name>". */
static void type_error(const char* expected, PyObject* got) {
  PyObject* name = PyObject_GetAttrString((PyObject*)Py_TYPE(got), "__name__");
  if (name != NULL) PyErr_Format(PyExc_TypeError, "%s, got %U", expected, name);
  Py_XDECREF(name);
}

static PyObject* new_extended(vetsi_extended value) {
  ExtendedObject* self = PyObject_New(ExtendedObject, ExtendedType);
  if (self != NULL) self->value = value;
  return (PyObject*)self;
}

/* numpy's floating scalar types of at most 64 bits (float16, float32,
   float64), which widen to a double exactly; numpy is looked for only once it
   has been imported, and never imported here. NULL where numpy is not (yet)
   loaded; the type is cached once found. */
static PyObject* numpy_floating;

static int is_numpy_float(PyObject* object) {
  PyObject* numpy;
  PyObject* size;
  long bytes;
  int is;
  if (numpy_floating == NULL) {
    numpy = PyDict_GetItemString(PyImport_GetModuleDict(), "numpy"); /* borrowed */
    if (numpy == NULL) return 0;
    numpy_floating = PyObject_GetAttrString(numpy, "floating");
    if (numpy_floating == NULL) {
      PyErr_Clear();
      return 0;
    }
  }
  is = PyObject_IsInstance(object, numpy_floating);
  if (is <= 0) {
    if (is < 0) PyErr_Clear();
    return 0;
  }
  size = PyObject_GetAttrString(object, "itemsize");
  if (size == NULL) {
    PyErr_Clear();
    return 0;
  }
  bytes = PyLong_AsLong(size);
  Py_DECREF(size);
  if (bytes == -1 && PyErr_Occurred()) PyErr_Clear();
  return bytes > 0 && bytes <= 8;
}

/* An int as an extended value, exactly, through the C interface: 1 where it
   lies in [-2^63, 2^64), 2 for another int, -1 with an exception set. */
static int int_as_extended(PyObject* object, vetsi_extended* out) {
  int overflow;
  const long long n = PyLong_AsLongLongAndOverflow(object, &overflow);
  if (n == -1 && PyErr_Occurred()) return -1;
  if (overflow == 0) {
    *out = vetsi_extended_from_int64(n);
    return 1;
  }
  if (overflow > 0) {
    const unsigned long long u = PyLong_AsUnsignedLongLong(object);
    if (u != (unsigned long long)-1 || !PyErr_Occurred()) {
      *out = vetsi_extended_from_uint64(u);
      return 1;
    }
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return -1;
    PyErr_Clear();
  }
  return 2;
}

/* A number as an extended value: an Extended as it is, a float (numpy's
   float16, float32 and float64 among them) widened exactly, an int (or
   anything with __index__, numpy's integers among them) exactly where it lies
   in [-2^63, 2^64). 1 for a number, 0 for another kind of object, -1 with an
   exception set. */
static int as_extended(PyObject* object, vetsi_extended* out) {
  if (PyFloat_CheckExact(object)) {
    *out = vetsi_extended_from_double(PyFloat_AsDouble(object));
  } else if (Py_IS_TYPE(object, ExtendedType)) {
    *out = ((ExtendedObject*)object)->value;
  } else if (PyFloat_Check(object)) {
    *out = vetsi_extended_from_double(PyFloat_AsDouble(object));
  } else if (PyLong_Check(object) || PyIndex_Check(object)) {
    PyObject* n = PyNumber_Index(object);
    int kind;
    if (n == NULL) return -1;
    kind = int_as_extended(n, out);
    Py_DECREF(n);
    if (kind == 2) {
      PyErr_SetString(PyExc_OverflowError, "int too large for an exact Extended");
      return -1;
    }
    return kind;
  } else if (is_numpy_float(object)) {
    const double value = PyFloat_AsDouble(object);
    if (value == -1.0 && PyErr_Occurred()) return -1;
    *out = vetsi_extended_from_double(value);
  } else {
    return 0;
  }
  return 1;
}

/* A text's bytes: a str's UTF-8 (which CPython keeps for an ASCII str as its
   characters themselves, and makes once and keeps for another), bytes as they
   are. A byte of 128 or more is never part of a number, so the reading of
   the UTF-8 breaks where that of the characters does; character_position
   turns the byte's position into the character's. A str with a lone
   surrogate has no UTF-8: its bytes are made, with the surrogate as three
   bytes, and *owner holds them. 1 for a str, 2 for bytes, 0 for another
   kind of object, -1 with an exception set. */
static int text_bytes(PyObject* text, const char** data, Py_ssize_t* length, PyObject** owner) {
  char* bytes;
  *owner = NULL;
  if (PyUnicode_Check(text)) {
    *data = PyUnicode_AsUTF8AndSize(text, length);
    if (*data != NULL) return 1;
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) return -1;
    PyErr_Clear();
    *owner = PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass");
    if (*owner == NULL || PyBytes_AsStringAndSize(*owner, &bytes, length) < 0) return -1;
    *data = bytes;
    return 1;
  }
  if (!PyBytes_Check(text)) return 0;
  if (PyBytes_AsStringAndSize(text, &bytes, length) < 0) return -1;
  *data = bytes;
  return 2;
}

/* The 1-based position of the character whose UTF-8 starts at the 1-based
   byte position `position` (or of the end, one past the last). */
static int character_position(const char* data, int position) {
  int characters = 1, i;
  for (i = 0; i + 1 < position; ++i) characters += ((unsigned char)data[i] & 0xC0) != 0x80;
  return characters;
}

/* Reads a str or bytes (each byte one unit) as a whole text into `value`:
   1 with *status and *position set (a str's position in characters), 0 for
   another kind of object, -1 with an exception set. */
static int read_text_or_bytes(PyObject* text, int extended, void* value, int* position,
                              vetsi_status* status) {
  const char* data;
  Py_ssize_t length;
  PyObject* owner;
  const int kind = text_bytes(text, &data, &length, &owner);
  if (kind <= 0) return kind;
  *status = extended ? vetsi_parse_extended(data, data + length, value, position)
                     : vetsi_parse(data, data + length, value, position);
  if (*status == VETSI_INVALID_ARGUMENT && kind == 1) {
    *position = character_position(data, *position);
  }
  Py_XDECREF(owner);
  return 1;
}

static int read_str(PyObject* text, int extended, void* value) {
  int position = 0;
  vetsi_status status = VETSI_OK;
  const int kind = read_text_or_bytes(text, extended, value, &position, &status);
  if (kind < 0) return -1;
  if (kind == 0) {
    type_error("expected str or bytes", text);
    return -1;
  }
  if (status == VETSI_OK) return 0;
  raise_status(status, position);
  return -1;
}

static PyObject* parse(PyObject* module, PyObject* text) {
  double value;
  (void)module;
  return read_str(text, 0, &value) == 0 ? PyFloat_FromDouble(value) : NULL;
}

static PyObject* parse_extended(PyObject* module, PyObject* text) {
  vetsi_extended value;
  (void)module;
  return read_str(text, 1, &value) == 0 ? new_extended(value) : NULL;
}

/* The text of a number, a str of ASCII made in place. An encoding the
   writing refuses (an unnormal, a pseudo-zero, a pseudo-infinity, a
   pseudo-NaN) is an invalid operation, as it is to the arithmetic; nothing of
   the buffer is read unless the writing says it wrote it. */
static PyObject* format_one(PyObject* value, int width, int decimals) {
  char text[VETSI_FORMAT_MAX_LENGTH];
  vetsi_to_chars_result written;
  vetsi_extended x;
  if (PyFloat_CheckExact(value)) {
    written = vetsi_to_chars(text, text + sizeof text, PyFloat_AsDouble(value), width, decimals);
  } else {
    const int kind = as_extended(value, &x);
    if (kind <= 0) {
      if (kind == 0) {
        type_error("expected float or Extended", value);
      }
      return NULL;
    }
    written = vetsi_to_chars_extended(text, text + sizeof text, x, width, decimals);
  }
  if (written.status != VETSI_OK) {
    return raise_status(
        written.status == VETSI_INVALID_ARGUMENT ? VETSI_INVALID_OPERATION : written.status, 0);
  }
  return PyUnicode_FromStringAndSize(text, written.ptr - text);
}

/* A width or a count of decimals: any int of C's int (the writing clamps the
   width, and reads decimals below 0 as scientific). */
static int as_int(PyObject* object, int* out) {
  const long n = PyLong_AsLong(object);
  if (n == -1 && PyErr_Occurred()) return -1;
  if (n < INT_MIN || n > INT_MAX) {
    PyErr_SetString(PyExc_OverflowError, "width and decimals must fit an int");
    return -1;
  }
  *out = (int)n;
  return 0;
}

/* (value, width=0, decimals=-1), by position or by name. */
static int format_arguments(const char* name, PyObject* const* args, Py_ssize_t count,
                            PyObject* names, PyObject** value, int* width, int* decimals) {
  PyObject* given[3] = {NULL, NULL, NULL};
  static const char* const keywords[3] = {"", "width", "decimals"};
  const Py_ssize_t named = names == NULL ? 0 : PyTuple_Size(names);
  Py_ssize_t i;
  int k;
  if (count < 1 || count > 3) {
    PyErr_Format(PyExc_TypeError, "%s() takes from 1 to 3 positional arguments", name);
    return -1;
  }
  for (i = 0; i < count; ++i) given[i] = args[i];
  for (i = 0; i < named; ++i) {
    PyObject* keyword = PyTuple_GetItem(names, i);
    if (keyword == NULL) return -1;
    for (k = 1; k < 3 && PyUnicode_CompareWithASCIIString(keyword, keywords[k]) != 0; ++k) {
    }
    if (k == 3 || given[k] != NULL) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected or repeated argument '%U'", name,
                   keyword);
      return -1;
    }
    given[k] = args[count + i];
  }
  *value = given[0];
  *width = 0;
  *decimals = -1;
  if (given[1] != NULL && as_int(given[1], width) != 0) return -1;
  if (given[2] != NULL && as_int(given[2], decimals) != 0) return -1;
  return 0;
}

static PyObject* format(PyObject* module, PyObject* const* args, Py_ssize_t count,
                        PyObject* names) {
  PyObject* value;
  int width, decimals;
  (void)module;
  if (format_arguments("format", args, count, names, &value, &width, &decimals) != 0) {
    return NULL;
  }
  return format_one(value, width, decimals);
}

/* Puts the index of a bulk call's failing item on the exception being
   raised. */
static void add_index(Py_ssize_t index) {
  PyObject *type, *value, *traceback, *at;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  at = PyLong_FromSsize_t(index);
  if (value != NULL && at != NULL) {
    if (PyObject_SetAttrString(value, "index", at) < 0) PyErr_Clear();
  }
  Py_XDECREF(at);
  PyErr_Restore(type, value, traceback);
}

/* The items of an iterable as a list: the list itself, or a new one (a new
   reference either way). */
static PyObject* as_list(PyObject* items, const char* message) {
  PyObject* list;
  if (PyList_Check(items)) {
    Py_INCREF(items);
    return items;
  }
  list = PySequence_List(items);
  if (list == NULL && PyErr_ExceptionMatches(PyExc_TypeError)) {
    PyErr_SetString(PyExc_TypeError, message);
  }
  return list;
}

/* Each item of a list through `convert`, into a new list. */
static PyObject* map_items(PyObject* list, PyObject* (*convert)(PyObject*, int, int), int width,
                           int decimals) {
  const Py_ssize_t length = PyList_Size(list);
  PyObject* result = PyList_New(length);
  Py_ssize_t i;
  for (i = 0; result != NULL && i < length; ++i) {
    PyObject* item = convert(PyList_GetItem(list, i), width, decimals);
    if (item == NULL) {
      add_index(i);
      Py_CLEAR(result);
    } else {
      PyList_SetItem(result, i, item);
    }
  }
  return result;
}

static PyObject* float_list(const double* values, size_t count) {
  PyObject* result = PyList_New((Py_ssize_t)count);
  size_t i;
  for (i = 0; result != NULL && i < count; ++i) {
    PyObject* item = PyFloat_FromDouble(values[i]);
    if (item == NULL) {
      Py_CLEAR(result);
    } else {
      PyList_SetItem(result, (Py_ssize_t)i, item);
    }
  }
  return result;
}

/* Texts longer than this are read without the GIL (below it, giving it up
   and taking it again costs more than the reading). */
#define LONG_TEXT 4096

/* One text split into numbers at runs of blanks, as the program reads them. */
static PyObject* parse_split(PyObject* text) {
  const char* data;
  Py_ssize_t length;
  PyObject* owner;
  double* values;
  size_t capacity;
  vetsi_many_result r;
  PyObject* result;
  const int kind = text_bytes(text, &data, &length, &owner);
  if (kind < 0) return NULL;
  capacity = ((size_t)length + 1) / 2;
  values = malloc(sizeof(double) * (capacity > 0 ? capacity : 1));
  if (values == NULL) {
    Py_XDECREF(owner);
    return PyErr_NoMemory();
  }
  ALLOW_THREADS_IF(length > LONG_TEXT)
  r = vetsi_parse_split(data, data + length, values, capacity);
  END_ALLOW_THREADS_IF
  if (r.status == VETSI_INVALID_ARGUMENT && kind == 1) {
    r.position = character_position(data, r.position);
  }
  Py_XDECREF(owner);
  result = r.status == VETSI_OK ? float_list(values, r.count)
                                : raise_error(r.status, r.position, (Py_ssize_t)r.index);
  free(values);
  return result;
}

/* A list of texts, packed (as bytes, a str as its UTF-8) for the C
   interface's bulk reading. */
static PyObject* parse_sequence(PyObject* list) {
  const Py_ssize_t count = PyList_Size(list);
  size_t total = 0, at = 0;
  Py_ssize_t i;
  size_t* offsets = NULL;
  double* values = NULL;
  char* packed = NULL;
  vetsi_many_result r;
  PyObject* result = NULL;
  for (i = 0; i < count; ++i) {
    const char* data;
    Py_ssize_t length;
    PyObject* owner;
    const int kind = text_bytes(PyList_GetItem(list, i), &data, &length, &owner);
    if (kind <= 0) {
      if (kind == 0) {
        type_error("expected str or bytes", PyList_GetItem(list, i));
      }
      add_index(i);
      return NULL;
    }
    Py_XDECREF(owner);
    total += (size_t)length;
  }
  offsets = malloc(sizeof(size_t) * ((size_t)count + 1));
  values = malloc(sizeof(double) * (count > 0 ? (size_t)count : 1));
  packed = malloc(total > 0 ? total : 1);
  if (offsets == NULL || values == NULL || packed == NULL) {
    PyErr_NoMemory();
    goto done;
  }
  for (i = 0; i < count; ++i) {
    const char* data;
    Py_ssize_t length;
    PyObject* owner;
    if (text_bytes(PyList_GetItem(list, i), &data, &length, &owner) < 0) goto done;
    offsets[i] = at;
    memcpy(packed + at, data, (size_t)length);
    Py_XDECREF(owner);
    at += (size_t)length;
  }
  offsets[count] = at;
  ALLOW_THREADS_IF(total > LONG_TEXT)
  r = vetsi_parse_many(packed, offsets, (size_t)count, values);
  END_ALLOW_THREADS_IF
  if (r.status == VETSI_INVALID_ARGUMENT && PyUnicode_Check(PyList_GetItem(list, r.index))) {
    r.position = character_position(packed + offsets[r.index], r.position);
  }
  result = r.status == VETSI_OK ? float_list(values, (size_t)count)
                                : raise_error(r.status, r.position, (Py_ssize_t)r.index);
done:
  free(offsets);
  free(values);
  free(packed);
  return result;
}

/* parse_many(str | bytes): the numbers of one text, split at blanks;
   parse_many(iterable): each text read as a whole, one line end at its end
   allowed (so that the lines of an open file read). */
static PyObject* parse_many(PyObject* module, PyObject* texts) {
  PyObject* list;
  PyObject* result;
  (void)module;
  if (PyUnicode_Check(texts) || PyBytes_Check(texts)) return parse_split(texts);
  list = as_list(texts, "expected a str, bytes or an iterable of them");
  if (list == NULL) return NULL;
  result = parse_sequence(list);
  Py_DECREF(list);
  return result;
}

/* The doubles of a sequence where every item is a float (or a numpy float of
   at most 64 bits); NULL where one is not (nothing raised), or with an
   exception set. */
static double* doubles_of(PyObject* list, int* failed) {
  const Py_ssize_t count = PyList_Size(list);
  double* values = malloc(sizeof(double) * (count > 0 ? (size_t)count : 1));
  Py_ssize_t i;
  *failed = 0;
  if (values == NULL) {
    *failed = 1;
    PyErr_NoMemory();
    return NULL;
  }
  for (i = 0; i < count; ++i) {
    PyObject* item = PyList_GetItem(list, i);
    if (PyFloat_Check(item) || is_numpy_float(item)) {
      values[i] = PyFloat_AsDouble(item);
      if (values[i] == -1.0 && PyErr_Occurred()) {
        *failed = 1;
        break;
      }
    } else {
      break;
    }
  }
  if (i < count) {
    free(values);
    return NULL;
  }
  return values;
}

/* Values written by the C interface's bulk writing, a block at a time. */
#define FORMAT_BLOCK 1024

static PyObject* format_doubles(const double* values, Py_ssize_t count, int width, int decimals) {
  char* texts = malloc(FORMAT_BLOCK * VETSI_FORMAT_MAX_LENGTH);
  size_t offsets[FORMAT_BLOCK + 1];
  PyObject* result = texts == NULL ? PyErr_NoMemory() : PyList_New(count);
  Py_ssize_t start = 0;
  while (result != NULL && start < count) {
    const size_t block = (size_t)(count - start < FORMAT_BLOCK ? count - start : FORMAT_BLOCK);
    size_t k;
    const vetsi_many_result r =
        vetsi_format_many(values + start, block, width, decimals, texts,
                          texts + FORMAT_BLOCK * VETSI_FORMAT_MAX_LENGTH, offsets);
    if (r.status != VETSI_OK) {
      Py_CLEAR(result);
      raise_error(r.status, 0, start + (Py_ssize_t)r.index);
      break;
    }
    for (k = 0; k < block; ++k) {
      const Py_ssize_t length = (Py_ssize_t)(offsets[k + 1] - offsets[k]);
      PyObject* text = PyUnicode_FromStringAndSize(texts + offsets[k], length);
      if (text == NULL) {
        Py_CLEAR(result);
        break;
      }
      PyList_SetItem(result, start + (Py_ssize_t)k, text);
    }
    start += (Py_ssize_t)block;
  }
  free(texts);
  return result;
}

static PyObject* format_many(PyObject* module, PyObject* const* args, Py_ssize_t count,
                             PyObject* names) {
  PyObject* values;
  PyObject* sequence;
  PyObject* result;
  double* doubles;
  int width, decimals, failed;
  (void)module;
  if (format_arguments("format_many", args, count, names, &values, &width, &decimals) != 0) {
    return NULL;
  }
  sequence = as_list(values, "expected an iterable");
  if (sequence == NULL) return NULL;
  /* Floats go through the C interface's bulk writing; a sequence with an
     Extended or an int among them, one value at a time. */
  doubles = doubles_of(sequence, &failed);
  if (doubles != NULL) {
    result = format_doubles(doubles, PyList_Size(sequence), width, decimals);
    free(doubles);
  } else {
    result = failed ? NULL : map_items(sequence, format_one, width, decimals);
  }
  Py_DECREF(sequence);
  return result;
}

/* ---- arrays -------------------------------------------------------------
   The array calls of vetsi/_arrays.py hand over numpy's buffers as addresses
   (the Python side holds the arrays, contiguous, for the call's length), so
   that this module needs no numpy at build time. Fixed-width texts are read
   and values written without the GIL; items of an object array are Python
   objects already, and are read with it. */

/* The quiet NaN that stands for a text that failed, with errors="nan". */
static const vetsi_extended quiet_nan = {0xC000000000000000ull, 0x7FFF};

static void store_value(char* out, Py_ssize_t i, int extended, double d, vetsi_extended x) {
  if (extended) {
    /* (sign_exponent u2, significand u8), packed: 10 bytes an item */
    memcpy(out + 10 * i, &x.sign_exponent, 2);
    memcpy(out + 10 * i + 2, &x.significand, 8);
  } else {
    memcpy(out + 8 * i, &d, 8);
  }
}

static void store_nan(char* out, Py_ssize_t i, int extended) {
  const uint64_t bits = 0x7FF8000000000000ull; /* Python's and numpy's NaN */
  double d;
  memcpy(&d, &bits, 8);
  store_value(out, i, extended, d, quiet_nan);
}

/* Whether a failed reading becomes NaN with errors="nan": a text that is no
   number, or whose store overflows. */
static int becomes_nan(vetsi_status status) {
  return status == VETSI_INVALID_ARGUMENT || status == VETSI_OVERFLOW ||
         status == VETSI_RESULT_OUT_OF_RANGE;
}

static int address_argument(PyObject* object, void** out) {
  *out = PyLong_AsVoidPtr(object);
  return *out == NULL && PyErr_Occurred() ? -1 : 0;
}

/* parse_buffer(address, count, itemsize, unit, out, extended, nan): the
   fixed-width texts of a contiguous numpy array of count items of itemsize
   bytes, each of units of `unit` bytes (1 for bytes, "S"; 4 for UCS4, "U"),
   its trailing NULs no part of it, read as parse() reads a whole text into
   the doubles (or the packed extended values) at out. */
static PyObject* parse_buffer(PyObject* module, PyObject* const* args, Py_ssize_t count_of_args) {
  void* address;
  void* out;
  Py_ssize_t count, itemsize, unit, i;
  int extended, nan;
  uint16_t* units = NULL;
  Py_ssize_t failed_index = -1;
  int failed_position = 0;
  vetsi_status failed_status = VETSI_OK;
  (void)module;
  if (count_of_args != 7) {
    PyErr_SetString(PyExc_TypeError, "parse_buffer() takes 7 arguments");
    return NULL;
  }
  if (address_argument(args[0], &address) < 0 || address_argument(args[4], &out) < 0) return NULL;
  count = PyLong_AsSsize_t(args[1]);
  itemsize = PyLong_AsSsize_t(args[2]);
  unit = PyLong_AsSsize_t(args[3]);
  extended = PyObject_IsTrue(args[5]);
  nan = PyObject_IsTrue(args[6]);
  if (PyErr_Occurred()) return NULL;
  if (count < 0 || itemsize < 0 || (unit != 1 && unit != 4) || itemsize % unit != 0) {
    PyErr_SetString(PyExc_ValueError, "parse_buffer(): no such layout");
    return NULL;
  }
  if (unit == 4 && itemsize > 0) {
    units = PyMem_New(uint16_t, (size_t)(itemsize / 4));
    if (units == NULL) return PyErr_NoMemory();
  }
  Py_BEGIN_ALLOW_THREADS for (i = 0; i < count; ++i) {
    const char* item = (const char*)address + i * itemsize;
    Py_ssize_t length = itemsize / unit;
    double d = 0;
    vetsi_extended x = {0, 0};
    int position = 0;
    vetsi_status status;
    void* value = extended ? (void*)&x : (void*)&d;
    if (unit == 1) {
      while (length > 0 && item[length - 1] == 0) --length;
      status = extended ? vetsi_parse_extended(item, item + length, value, &position)
                        : vetsi_parse(item, item + length, value, &position);
    } else {
      Py_ssize_t k;
      uint32_t c = 0;
      while (length > 0 && (memcpy(&c, item + 4 * (length - 1), 4), c == 0)) --length;
      for (k = 0; k < length; ++k) {
        memcpy(&c, item + 4 * k, 4);
        units[k] = (uint16_t)(c > 0xFFFF ? 0xFFFF : c);
      }
      status = extended ? vetsi_parse_extended_utf16(units, units + length, value, &position)
                        : vetsi_parse_utf16(units, units + length, value, &position);
    }
    if (status == VETSI_OK) {
      store_value(out, i, extended, d, x);
    } else if (nan && becomes_nan(status)) {
      store_nan(out, i, extended);
    } else {
      failed_index = i;
      failed_position = position;
      failed_status = status;
      break;
    }
  }
  Py_END_ALLOW_THREADS PyMem_Free(units);
  if (failed_index >= 0) return raise_error(failed_status, failed_position, failed_index);
  Py_RETURN_NONE;
}

/* parse_objects(items, out, extended, nan): each item of a list (an object
   array's, whose items are Python objects already), a str or bytes read as
   parse() reads it. With nan, None and a float NaN (pandas' missing values)
   become NaN as a failed text does. */
static PyObject* parse_objects(PyObject* module, PyObject* const* args, Py_ssize_t count_of_args) {
  void* out;
  PyObject* items;
  Py_ssize_t count, i;
  int extended, nan;
  (void)module;
  if (count_of_args != 4 || !PyList_Check(args[0])) {
    PyErr_SetString(PyExc_TypeError, "parse_objects() takes a list and 3 more arguments");
    return NULL;
  }
  items = args[0];
  if (address_argument(args[1], &out) < 0) return NULL;
  extended = PyObject_IsTrue(args[2]);
  nan = PyObject_IsTrue(args[3]);
  if (PyErr_Occurred()) return NULL;
  count = PyList_Size(items);
  for (i = 0; i < count; ++i) {
    PyObject* item = PyList_GetItem(items, i);
    double d = 0;
    vetsi_extended x = {0, 0};
    int position = 0;
    vetsi_status status;
    void* value = extended ? (void*)&x : (void*)&d;
    const int kind = read_text_or_bytes(item, extended, value, &position, &status);
    if (kind < 0) return NULL;
    if (kind == 0) {
      if (nan && (item == Py_None || (PyFloat_Check(item) && isnan(PyFloat_AsDouble(item))))) {
        store_nan(out, i, extended);
        continue;
      }
      PyErr_SetString(PyExc_TypeError,
                      "expected str or bytes items (None and NaN only with errors=\"nan\")");
      add_index(i);
      return NULL;
    }
    if (status == VETSI_OK) {
      store_value(out, i, extended, d, x);
    } else if (nan && becomes_nan(status)) {
      store_nan(out, i, extended);
    } else {
      return raise_error(status, position, i);
    }
  }
  Py_RETURN_NONE;
}

/* format_buffer(address, count, extended, width, decimals) -> (bytes, size):
   the text of each double (or packed extended value) at address, as
   format() writes it, each NUL-padded to the longest one's size, so that
   numpy takes the bytes as an "S<size>" array. */
static PyObject* format_buffer(PyObject* module, PyObject* const* args, Py_ssize_t count_of_args) {
  void* address;
  Py_ssize_t count, i, longest = 0, used = 0, room;
  int extended, width, decimals;
  char* texts;
  Py_ssize_t* ends;
  Py_ssize_t failed_index = -1;
  vetsi_status failed_status = VETSI_OK;
  PyObject* result;
  size_t block_offsets[FORMAT_BLOCK + 1] = {0};
  (void)module;
  if (count_of_args != 5) {
    PyErr_SetString(PyExc_TypeError, "format_buffer() takes 5 arguments");
    return NULL;
  }
  if (address_argument(args[0], &address) < 0) return NULL;
  count = PyLong_AsSsize_t(args[1]);
  extended = PyObject_IsTrue(args[2]);
  if (PyErr_Occurred() || as_int(args[3], &width) < 0 || as_int(args[4], &decimals) < 0) {
    return NULL;
  }
  if (count < 0) {
    PyErr_SetString(PyExc_ValueError, "format_buffer(): a count below 0");
    return NULL;
  }
  /* Room for every text at its likely size, grown where texts are longer
     (with the raw allocator, which needs no GIL). */
  room = count * 16 + VETSI_FORMAT_MAX_LENGTH;
  texts = malloc((size_t)room);
  ends = malloc(sizeof(Py_ssize_t) * ((size_t)count + 1));
  if (texts == NULL || ends == NULL) {
    free(texts);
    free(ends);
    return PyErr_NoMemory();
  }
  Py_BEGIN_ALLOW_THREADS for (i = 0; i < count;) {
    /* doubles a block at a time through the C interface's bulk writing;
       extended values one at a time */
    const Py_ssize_t block = extended ? 1 : (count - i < FORMAT_BLOCK ? count - i : FORMAT_BLOCK);
    Py_ssize_t k;
    while (room - used < block * VETSI_FORMAT_MAX_LENGTH) {
      char* more = realloc(texts, (size_t)(room * 2));
      if (more == NULL) break;
      texts = more;
      room *= 2;
    }
    if (room - used < block * VETSI_FORMAT_MAX_LENGTH) {
      failed_index = i;
      failed_status = VETSI_OUT_OF_MEMORY;
      break;
    }
    if (extended) {
      vetsi_extended x;
      vetsi_to_chars_result written;
      memcpy(&x.sign_exponent, (const char*)address + 10 * i, 2);
      memcpy(&x.significand, (const char*)address + 10 * i + 2, 8);
      written = vetsi_to_chars_extended(texts + used, texts + room, x, width, decimals);
      if (written.status != VETSI_OK) {
        failed_index = i;
        failed_status = written.status;
        break;
      }
      block_offsets[1] = (size_t)(written.ptr - (texts + used));
    } else {
      const vetsi_many_result r =
          vetsi_format_many((const double*)address + i, (size_t)block, width, decimals,
                            texts + used, texts + room, block_offsets);
      if (r.status != VETSI_OK) {
        failed_index = i + (Py_ssize_t)r.index;
        failed_status = r.status;
        break;
      }
    }
    for (k = 0; k < block; ++k) {
      const Py_ssize_t length = (Py_ssize_t)(block_offsets[k + 1] - block_offsets[k]);
      if (length > longest) longest = length;
      ends[i + k] = used + (Py_ssize_t)block_offsets[k + 1];
    }
    used = ends[i + block - 1];
    i += block;
  }
  Py_END_ALLOW_THREADS if (failed_index >= 0) {
    free(texts);
    free(ends);
    if (failed_status == VETSI_OUT_OF_MEMORY) return PyErr_NoMemory();
    return raise_error(
        failed_status == VETSI_INVALID_ARGUMENT ? VETSI_INVALID_OPERATION : failed_status, 0,
        failed_index);
  }
  if (longest == 0) longest = 1;
  result = PyBytes_FromStringAndSize(NULL, count * longest);
  if (result != NULL) {
    char* padded = PyBytes_AsString(result);
    Py_ssize_t start = 0;
    memset(padded, 0, (size_t)(count * longest));
    for (i = 0; i < count; ++i) {
      memcpy(padded + i * longest, texts + start, (size_t)(ends[i] - start));
      start = ends[i];
    }
  }
  free(texts);
  free(ends);
  return result == NULL ? NULL : Py_BuildValue("(Nn)", result, longest);
}

/* ---- Extended ---------------------------------------------------------- */

static PyObject* extended_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  static char* keywords[] = {"x", NULL};
  PyObject* x = NULL;
  vetsi_extended value = {0, 0};
  (void)type;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O:Extended", keywords, &x)) return NULL;
  if (x != NULL) {
    const int kind = as_extended(x, &value);
    if (kind < 0) return NULL;
    if (kind == 0) {
      type_error("Extended() takes a float or an int", x);
      return NULL;
    }
  }
  return new_extended(value);
}

static PyObject* extended_from_bits(PyObject* type, PyObject* const* args, Py_ssize_t count) {
  unsigned long sign_exponent;
  unsigned long long significand;
  vetsi_extended value;
  (void)type;
  if (count != 2) {
    PyErr_SetString(PyExc_TypeError, "from_bits() takes sign_exponent and significand");
    return NULL;
  }
  sign_exponent = PyLong_AsUnsignedLong(args[0]);
  if (sign_exponent == (unsigned long)-1 && PyErr_Occurred()) return NULL;
  significand = PyLong_AsUnsignedLongLong(args[1]);
  if (significand == (unsigned long long)-1 && PyErr_Occurred()) return NULL;
  if (sign_exponent > 0xFFFF) {
    PyErr_SetString(PyExc_OverflowError, "sign_exponent is a 16-bit word");
    return NULL;
  }
  value.sign_exponent = (uint16_t)sign_exponent;
  value.significand = significand;
  return new_extended(value);
}

static vetsi_extended value_of(PyObject* self) { return ((ExtendedObject*)self)->value; }

static PyObject* extended_round(PyObject* self, PyObject* unused) {
  vetsi_extended result;
  const vetsi_status status = vetsi_extended_round(value_of(self), &result);
  (void)unused;
  return status == VETSI_OK ? new_extended(result) : raise_status(status, 0);
}

static PyObject* extended_float(PyObject* self) {
  double result;
  const vetsi_status status = vetsi_extended_to_double(value_of(self), &result);
  return status == VETSI_OK ? PyFloat_FromDouble(result) : raise_status(status, 0);
}

static PyObject* extended_repr(PyObject* self) {
  const vetsi_extended x = value_of(self);
  char text[64];
  PyOS_snprintf(text, sizeof text, "vetsi.Extended.from_bits(0x%04X, 0x%016llX)", x.sign_exponent,
                (unsigned long long)x.significand);
  return PyUnicode_FromString(text);
}

static PyObject* extended_str(PyObject* self) { return format_one(self, 0, -1); }

typedef vetsi_status (*operation)(vetsi_extended, vetsi_extended, vetsi_extended*);

static PyObject* binary(PyObject* a, PyObject* b, operation op) {
  vetsi_extended x, y, result;
  vetsi_status status;
  int kind = as_extended(a, &x);
  if (kind > 0) kind = as_extended(b, &y);
  if (kind < 0) return NULL;
  if (kind == 0) Py_RETURN_NOTIMPLEMENTED;
  status = op(x, y, &result);
  return status == VETSI_OK ? new_extended(result) : raise_status(status, 0);
}

static PyObject* extended_add(PyObject* a, PyObject* b) { return binary(a, b, vetsi_extended_add); }
static PyObject* extended_sub(PyObject* a, PyObject* b) { return binary(a, b, vetsi_extended_sub); }
static PyObject* extended_mul(PyObject* a, PyObject* b) { return binary(a, b, vetsi_extended_mul); }
static PyObject* extended_div(PyObject* a, PyObject* b) { return binary(a, b, vetsi_extended_div); }

static PyObject* extended_negative(PyObject* self) {
  return new_extended(vetsi_extended_negate(value_of(self)));
}

static int extended_bool(PyObject* self) {
  const vetsi_extended x = value_of(self);
  return !((x.sign_exponent & 0x7FFF) == 0 && x.significand == 0);
}

/* The order of x and an int beyond [-2^63, 2^64), exactly, as Python orders
   its floats and ints: the int's magnitude cut to its first 64 bits is a
   value t of the extended format (beyond the format's range, t is the
   largest finite value), and the int lies strictly beyond t where bits were
   cut off. So x's order against t decides, and an x equal to t lies on t's
   side of the int. -1 with an exception set where Python fails. */
static int compare_with_int(vetsi_extended x, PyObject* n, vetsi_status* status, int* order) {
  static const vetsi_extended largest = {0xFFFFFFFFFFFFFFFFull, 0x7FFE};
  const int negative = PyObject_RichCompareBool(n, Py_False, Py_LT); /* False is 0 */
  PyObject* magnitude = PyNumber_Absolute(n);
  PyObject* top = NULL;
  PyObject* back = NULL;
  PyObject* shift_object = NULL;
  Py_ssize_t shift = -1;
  int cut = -1;
  unsigned long long m = 0;
  vetsi_extended t;
  if (negative >= 0 && magnitude != NULL) {
    PyObject* bits = PyObject_CallMethod(magnitude, "bit_length", NULL);
    if (bits != NULL) shift = PyLong_AsSsize_t(bits) - 64;
    Py_XDECREF(bits);
  }
  if (shift >= 0) shift_object = PyLong_FromSsize_t(shift);
  if (shift_object != NULL) top = PyNumber_Rshift(magnitude, shift_object);
  if (top != NULL) back = PyNumber_Lshift(top, shift_object);
  if (back != NULL) {
    m = PyLong_AsUnsignedLongLong(top);
    if (!PyErr_Occurred()) cut = PyObject_RichCompareBool(back, magnitude, Py_NE);
  }
  Py_XDECREF(back);
  Py_XDECREF(top);
  Py_XDECREF(shift_object);
  Py_XDECREF(magnitude);
  if (cut < 0) return -1;
  t = vetsi_extended_from_uint64(m);
  if (shift <= 0x7FFE - (16383 + 63)) {
    const vetsi_extended power = {0x8000000000000000ull, (uint16_t)(16383 + shift)};
    if (vetsi_extended_mul(t, power, &t) != VETSI_OK) t = largest, cut = 1;
  } else {
    t = largest;
    cut = 1;
  }
  if (negative) t = vetsi_extended_negate(t);
  *status = vetsi_extended_compare(x, t, order);
  if (*status == VETSI_OK && *order == 0 && cut) *order = negative ? 1 : -1;
  return 0;
}

/* A comparand: as as_extended takes it, or (2) an int beyond its range. */
static int comparand(PyObject* object, vetsi_extended* out) {
  if (PyLong_Check(object)) return int_as_extended(object, out);
  return as_extended(object, out);
}

static PyObject* extended_compare(PyObject* a, PyObject* b, int op) {
  vetsi_extended x, y;
  vetsi_status status;
  int order = 0;
  int kind_a = comparand(a, &x);
  int kind_b = kind_a < 0 ? 0 : comparand(b, &y);
  if (kind_a < 0 || kind_b < 0) return NULL;
  if (kind_a == 0 || kind_b == 0) Py_RETURN_NOTIMPLEMENTED;
  if (kind_a == 2) {
    /* n op y is y (op reflected) n */
    static const int reflected[] = {Py_GT, Py_GE, Py_EQ, Py_NE, Py_LT, Py_LE};
    if (compare_with_int(y, a, &status, &order) < 0) return NULL;
    op = reflected[op];
  } else if (kind_b == 2) {
    if (compare_with_int(x, b, &status, &order) < 0) return NULL;
  } else {
    status = vetsi_extended_compare(x, y, &order);
  }
  if (status != VETSI_OK) return raise_status(status, 0);
  Py_RETURN_RICHCOMPARE(order, 0, op);
}

/* Python's hash of a number, that of its exact value: m * 2^e is
   m * 2^(e mod B) modulo the prime P = 2^B - 1 (sys.hash_info's modulus), so
   that an Extended hashes as the float or int it equals. Values that compare
   equal (the two zeros, a pseudo-denormal and the normal value it stands
   for) hash alike. */
static uint64_t hash_modulus;
static int hash_bits;
static Py_hash_t hash_inf;

static int read_hash_info(void) {
  PyObject* sys = PyImport_ImportModule("sys");
  PyObject* info = sys == NULL ? NULL : PyObject_GetAttrString(sys, "hash_info");
  PyObject* modulus = info == NULL ? NULL : PyObject_GetAttrString(info, "modulus");
  PyObject* inf = info == NULL ? NULL : PyObject_GetAttrString(info, "inf");
  int ok = modulus != NULL && inf != NULL;
  if (ok) {
    hash_modulus = PyLong_AsUnsignedLongLong(modulus);
    hash_inf = (Py_hash_t)PyLong_AsLongLong(inf);
    ok = !PyErr_Occurred();
  }
  Py_XDECREF(inf);
  Py_XDECREF(modulus);
  Py_XDECREF(info);
  Py_XDECREF(sys);
  if (!ok) return -1;
  for (hash_bits = 0; hash_bits < 64 && (hash_modulus >> hash_bits) != 0; ++hash_bits) {
  }
  if (hash_modulus != ((uint64_t)1 << hash_bits) - 1 || hash_bits < 32) {
    PyErr_SetString(PyExc_ImportError, "vetsi: sys.hash_info's modulus is no 2^B - 1");
    return -1;
  }
  return 0;
}

static Py_hash_t extended_hash(PyObject* self) {
  const vetsi_extended x = value_of(self);
  const int biased = x.sign_exponent & 0x7FFF;
  const int negative = (x.sign_exponent & 0x8000) != 0;
  const uint64_t modulus = hash_modulus;
  uint64_t m = x.significand;
  int e, shift;
  Py_hash_t hash;
  if (biased == 0x7FFF) {
    if ((x.significand << 1) != 0) return 0; /* a NaN equals nothing */
    return negative ? -hash_inf : hash_inf;
  }
  e = (biased == 0 ? 1 : biased) - 16383 - 63;
  m = (m & modulus) + (m >> hash_bits);
  if (m >= modulus) m -= modulus;
  shift = e >= 0 ? e % hash_bits : hash_bits - 1 - ((-1 - e) % hash_bits);
  if (shift != 0) m = ((m << shift) & modulus) | (m >> (hash_bits - shift));
  hash = (Py_hash_t)m;
  if (negative) hash = -hash;
  return hash == -1 ? -2 : hash;
}

static PyObject* get_sign_exponent(PyObject* self, void* unused) {
  (void)unused;
  return PyLong_FromUnsignedLong(value_of(self).sign_exponent);
}

static PyObject* get_significand(PyObject* self, void* unused) {
  (void)unused;
  return PyLong_FromUnsignedLongLong(value_of(self).significand);
}

static PyObject* extended_reduce(PyObject* self, PyObject* unused) {
  const vetsi_extended x = value_of(self);
  (void)unused;
  return Py_BuildValue("(N(kK))", PyObject_GetAttrString((PyObject*)ExtendedType, "from_bits"),
                       (unsigned long)x.sign_exponent, (unsigned long long)x.significand);
}

static PyMethodDef extended_methods[] = {
    {"from_bits", (PyCFunction)(void (*)(void))extended_from_bits, METH_FASTCALL | METH_CLASS,
     "The value of an encoding: the sign-and-exponent word and the significand."},
    {"round_to_integer", extended_round, METH_NOARGS, "The nearest integral value, ties to even."},
    {"__reduce__", extended_reduce, METH_NOARGS, NULL},
    {NULL, NULL, 0, NULL},
};

static PyGetSetDef extended_getset[] = {
    {"sign_exponent", get_sign_exponent, NULL, "The sign (bit 15) and the biased exponent.", NULL},
    {"significand", get_significand, NULL, "The 64-bit significand with its integer bit.", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

static PyType_Slot extended_slots[] = {
    {Py_tp_doc,
     (void*)"An 80-bit extended value, with the x87 unit's arithmetic done in software."},
    {Py_tp_new, (void*)extended_new},
    {Py_tp_repr, (void*)extended_repr},
    {Py_tp_str, (void*)extended_str},
    {Py_tp_hash, (void*)extended_hash},
    {Py_tp_richcompare, (void*)extended_compare},
    {Py_tp_methods, extended_methods},
    {Py_tp_getset, extended_getset},
    {Py_nb_add, (void*)extended_add},
    {Py_nb_subtract, (void*)extended_sub},
    {Py_nb_multiply, (void*)extended_mul},
    {Py_nb_true_divide, (void*)extended_div},
    {Py_nb_negative, (void*)extended_negative},
    {Py_nb_bool, (void*)extended_bool},
    {Py_nb_float, (void*)extended_float},
    {0, NULL},
};

/* Not to be subclassed: the operations build Extended and nothing else. */
static PyType_Spec extended_spec = {
    "vetsi.Extended",
    sizeof(ExtendedObject),
    0,
#ifdef Py_TPFLAGS_IMMUTABLETYPE
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
#else
    Py_TPFLAGS_DEFAULT,
#endif
    extended_slots,
};

/* ---- the module -------------------------------------------------------- */

static PyMethodDef module_methods[] = {
    {"parse", parse, METH_O, "The whole text read as a double, as the legacy program reads it."},
    {"parse_extended", parse_extended, METH_O, "The whole text read as an Extended."},
    {"format", (PyCFunction)(void (*)(void))format, METH_FASTCALL | METH_KEYWORDS,
     "format(value, width=0, decimals=-1): the legacy program's text of a number."},
    {"set_errors", set_errors, METH_O, "The exception class of each status (internal)."},
    {"parse_buffer", (PyCFunction)(void (*)(void))parse_buffer, METH_FASTCALL,
     "The array calls' reading of fixed-width texts (internal)."},
    {"parse_objects", (PyCFunction)(void (*)(void))parse_objects, METH_FASTCALL,
     "The array calls' reading of an object array's items (internal)."},
    {"format_buffer", (PyCFunction)(void (*)(void))format_buffer, METH_FASTCALL,
     "The array calls' writing (internal)."},
    {"parse_many", parse_many, METH_O, "parse() of each text of an iterable."},
    {"format_many", (PyCFunction)(void (*)(void))format_many, METH_FASTCALL | METH_KEYWORDS,
     "format_many(values, width=0, decimals=-1): format() of each value of an iterable."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "vetsi._vetsi",
    "The legacy program's reading and writing of numbers.",
    -1,
    module_methods,
    NULL,
    NULL,
    NULL,
    NULL,
};

PyMODINIT_FUNC PyInit__vetsi(void) {
  PyObject* module;
  if (read_hash_info() < 0) return NULL;
  ExtendedType = (PyTypeObject*)PyType_FromSpec(&extended_spec);
  if (ExtendedType == NULL) return NULL;
  module = PyModule_Create(&module_definition);
  if (module == NULL) return NULL;
  ParseError = PyErr_NewExceptionWithDoc(
      "vetsi.ParseError", "A text that is no number; .position is where it breaks (1-based).",
      PyExc_ValueError, NULL);
  InvalidOperation = PyErr_NewExceptionWithDoc("vetsi.InvalidOperation",
                                               "An operation on a NaN or an unsupported encoding.",
                                               PyExc_ArithmeticError, NULL);
  if (ParseError == NULL || InvalidOperation == NULL ||
      PyModule_AddObjectRef(module, "ParseError", ParseError) < 0 ||
      PyModule_AddObjectRef(module, "InvalidOperation", InvalidOperation) < 0 ||
      PyModule_AddObjectRef(module, "Extended", (PyObject*)ExtendedType) < 0 ||
      PyModule_AddStringConstant(module, "__version__", VETSI_VERSION_TEXT) < 0) {
    Py_DECREF(module);
    return NULL;
  }
  return module;
}
