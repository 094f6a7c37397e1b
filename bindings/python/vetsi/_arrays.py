"""The array calls: numpy arrays of texts read, and of values written, by the
extension's loops over the arrays' buffers (no Python object per item).
numpy is imported on the first call, so that `import vetsi` works without it.
"""
from typing import Any, Tuple

from vetsi import _vetsi

#: The packed record of an extended value: its sign-and-exponent word and
#: its significand (with the integer bit), as Extended.from_bits takes them.
EXTENDED_FIELDS = [("sign_exponent", "<u2"), ("significand", "<u8")]

_ERRORS = ("raise", "nan")


def _numpy() -> Any:
    try:
        import numpy
    except ImportError as error:  # pragma: no cover - depends on the install
        raise ImportError("vetsi's array calls need numpy: pip install 'vetsi[numpy]'") from error
    return numpy


def _contiguous(array: Any) -> Any:
    # numpy.ascontiguousarray would make a 0-d array 1-d.
    return array if array.flags.c_contiguous and array.flags.aligned else array.copy(order="C")


def _texts(texts: Any) -> Tuple[Any, Any]:
    """numpy and the texts as a contiguous array of "U", "S" or objects."""
    numpy = _numpy()
    array = numpy.asarray(texts)
    if array.dtype.kind not in "USO":
        if array.size == 0:
            array = array.astype("U1")
        else:
            raise TypeError("expected an array of texts (str, bytes or objects), got dtype %s"
                            % array.dtype)
    if not array.dtype.isnative:
        array = array.astype(array.dtype.newbyteorder("="))
    return numpy, _contiguous(array)


def _read(texts: Any, errors: str, extended: bool) -> Any:
    if errors not in _ERRORS:
        raise ValueError('errors must be "raise" or "nan", not %r' % (errors,))
    numpy, array = _texts(texts)
    dtype = numpy.dtype(EXTENDED_FIELDS) if extended else numpy.dtype(numpy.float64)
    out = numpy.empty(array.shape, dtype)
    address = out.__array_interface__["data"][0]
    nan = errors == "nan"
    if array.dtype.kind == "O":
        _vetsi.parse_objects(array.ravel().tolist(), address, extended, nan)
    else:
        unit = 4 if array.dtype.kind == "U" else 1
        _vetsi.parse_buffer(array.__array_interface__["data"][0], array.size,
                            array.dtype.itemsize, unit, address, extended, nan)
    return out


def parse_array(texts: Any, *, errors: str = "raise") -> Any:
    """Each text of an array (numpy's "U", "S" or object arrays, lists, pandas
    Series, anything numpy.asarray takes) read as parse() reads a whole
    text, into a float64 array of the same shape. With errors="raise" the
    first failing text raises parse()'s error, with .index (flat) and
    .position; with errors="nan" a text that is no number, or whose store
    overflows, becomes NaN (as do None and NaN items of an object array)."""
    return _read(texts, errors, False)


def parse_extended_array(texts: Any, *, errors: str = "raise") -> Any:
    """parse_array() into extended values: a structured array of
    (sign_exponent "<u2", significand "<u8") records, 10 bytes each."""
    return _read(texts, errors, True)


def format_array(values: Any, width: int = 8, decimals: int = 3) -> Any:
    """Each value of a float array (float16 and float32 widened exactly) or of
    an array of extended records, written as format() writes it, into a str
    array of the same shape. An encoding the writing refuses raises
    InvalidOperation with .index."""
    numpy = _numpy()
    array = numpy.asarray(values)
    extended = array.dtype.names is not None
    if extended:
        array = _contiguous(array.astype(numpy.dtype(EXTENDED_FIELDS), copy=False))
    elif array.dtype.kind == "f" and array.dtype.itemsize <= 8:
        # float16 and float32 widen to a double exactly.
        array = _contiguous(array.astype(numpy.float64, copy=False))
    else:
        raise TypeError("expected an array of floats or of extended records, got dtype %s"
                        % array.dtype)
    packed, size = _vetsi.format_buffer(array.__array_interface__["data"][0], array.size,
                                        extended, width, decimals)
    texts = numpy.frombuffer(packed, "S%d" % size).astype("U%d" % size)
    return texts.reshape(array.shape)
