"""The vetsi wheel: the extension over the C interface, linked with the
library that `make python` builds (position-independent, static) in the tree
named by VETSI_LIBRARY_BUILD. The version is the library's own, read from
that tree's vetsi/version.h."""
import os
import re

from setuptools import Extension, setup

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LIBRARY = os.path.abspath(os.environ["VETSI_LIBRARY_BUILD"])


def library_version():
    with open(os.path.join(LIBRARY, "include", "vetsi", "version.h")) as header:
        text = header.read()
    parts = [re.search(r"#define VETSI_VERSION_%s (\d+)" % part, text).group(1)
             for part in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


setup(
    name="vetsi",
    version=library_version(),
    description="The legacy program's reading and writing of real numbers, bit for bit",
    license="MIT",
    python_requires=">=3.9",
    packages=["vetsi"],
    package_data={"vetsi": ["py.typed", "*.pyi"]},
    ext_modules=[
        Extension(
            "vetsi._vetsi",
            sources=[os.path.join("src", "vetsi_module.c")],
            include_dirs=[os.path.join(ROOT, "include"), os.path.join(LIBRARY, "include")],
            extra_objects=[os.path.join(LIBRARY, "src", "libvetsi_realtext.a")],
            libraries=["stdc++"],
            extra_compile_args=["-std=c99", "-Wall", "-Wextra"],
        )
    ],
    zip_safe=False,
)
