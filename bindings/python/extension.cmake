# The Python extension vetsi._vetsi, C over the C interface, linked with the
# library's position-independent objects and with the C++ runtime held inside
# it (static, its names kept local), so that the wheel needs nothing of the
# system beyond the C library. It is written to CPython's stable ABI (3.10
# on): one _vetsi.abi3.so serves every CPython from 3.10 (pyproject.toml tags
# the wheel cp310-abi3). scikit-build-core installs it beside the package's
# Python files.
enable_language(C)
find_package(Python 3.10 REQUIRED COMPONENTS Interpreter Development.Module)
python_add_library(vetsi_python MODULE ${CMAKE_CURRENT_LIST_DIR}/src/vetsi_module.c)
target_link_libraries(vetsi_python PRIVATE vetsi_realtext)
set_target_properties(vetsi_python PROPERTIES OUTPUT_NAME _vetsi SUFFIX .abi3.so C_STANDARD 99
                      C_STANDARD_REQUIRED ON C_EXTENSIONS OFF LINKER_LANGUAGE CXX)
target_compile_options(vetsi_python PRIVATE -Wall -Wextra $<$<BOOL:${VETSI_WERROR}>:-Werror>)
target_link_options(vetsi_python PRIVATE -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL)
install(TARGETS vetsi_python LIBRARY DESTINATION vetsi)
