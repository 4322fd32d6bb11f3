# Install-time script: writes the manual pages of the installed programs from their own --help, so
# that the pages list the options the programs have. packaging/<program>.h2m adds the name line.
find_program(QUELVI_HELP2MAN help2man)
if(NOT QUELVI_HELP2MAN)
  message(FATAL_ERROR "help2man writes the manual pages: tools/install-deps.sh --package installs it")
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${root}/share/man/man1")
foreach(program quelvi quelvi-devsim)
  set(out "${root}/share/man/man1/${program}.1")
  message(STATUS "Writing: ${out}.gz")
  # The help is UTF-8; help2man reads it in the C locale unless told otherwise.
  execute_process(COMMAND "${QUELVI_HELP2MAN}" --locale=C.UTF-8 --no-info --no-discard-stderr
                          "--version-string=${QUELVI_VERSION}"
                          "--include=${QUELVI_PACKAGING_DIR}/${program}.h2m"
                          "--output=${out}" "${root}/bin/${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9 -n -f "${out}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
