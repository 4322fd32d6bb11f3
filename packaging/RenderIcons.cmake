# Install-time script: renders QUELVI_ICON_SVG into the hicolor sizes that menus, panels and
# file managers look for.
find_program(QUELVI_RSVG_CONVERT rsvg-convert)
if(NOT QUELVI_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the icon sizes: tools/install-deps.sh --package installs it")
endif()
foreach(size 16 22 24 32 48 64 128 256)
  set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/${size}x${size}/apps")
  file(MAKE_DIRECTORY "${dir}")
  message(STATUS "Rendering: ${dir}/quelvi.png")
  execute_process(COMMAND "${QUELVI_RSVG_CONVERT}" --width ${size} --height ${size}
                          --output "${dir}/quelvi.png" "${QUELVI_ICON_SVG}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
