# cmake -DHELP2MAN=<help2man> -DPROGRAM=<program> -DVERSION=<x.y.z> -DNAME=<one line> -DOUTPUT=<page.1.gz>
#       -P ManPage.cmake
# Writes the program's manual page, made by help2man from its --help, compressed as Debian
# keeps them (gzip -9n: no file name or time stamp in the archive).
set(plain "${OUTPUT}.tmp")

execute_process(
    COMMAND "${HELP2MAN}" --no-info --section=1 "--version-string=${VERSION}" "--name=${NAME}"
            "--output=${plain}" "${PROGRAM}"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()

execute_process(COMMAND gzip -9n -c "${plain}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE failed)
file(REMOVE "${plain}")
if(failed)
    message(FATAL_ERROR "gzip failed on ${plain}")
endif()
