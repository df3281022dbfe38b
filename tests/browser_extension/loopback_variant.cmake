# The extension as the tests load it: the same files, and the loopback fixture's host among
# those whose item pages it reads. Run with -DSOURCE=<the built extension> -DVARIANT=<folder>.
file(REMOVE_RECURSE "${VARIANT}")
file(COPY "${SOURCE}/" DESTINATION "${VARIANT}")
file(READ "${VARIANT}/manifest.json" manifest)
string(JSON count LENGTH "${manifest}" host_permissions)
string(JSON manifest SET "${manifest}" host_permissions ${count} "\"http://127.0.0.1/*\"")
file(WRITE "${VARIANT}/manifest.json" "${manifest}")
file(GLOB_RECURSE files RELATIVE "${VARIANT}" "${VARIANT}/*")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${VARIANT}.xpi" --format=zip -- ${files}
                WORKING_DIRECTORY "${VARIANT}" COMMAND_ERROR_IS_FATAL ANY)
