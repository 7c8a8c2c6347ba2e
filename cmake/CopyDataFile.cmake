# cmake -DSRC=data/x -DDST=build/bin/x -DSTAMP=x.copied -P CopyDataFile.cmake
# Copies SRC over DST only while DST is missing or still the build's own earlier copy (its SHA-1
# is kept in STAMP). A DST that a program saved or a person changed is never replaced: work in
# it would be lost. Run only when SRC changes, so a DST deleted on purpose stays deleted until then.
if(NOT EXISTS "${SRC}")
  return()
endif()
set(earlier "")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" earlier)
endif()
file(SHA1 "${SRC}" source_hash)
if(NOT EXISTS "${DST}")
  set(copy TRUE)
else()
  file(SHA1 "${DST}" target_hash)
  if(target_hash STREQUAL source_hash)
    set(copy FALSE)
    set(earlier "${target_hash}")
  elseif(target_hash STREQUAL earlier)
    set(copy TRUE)
  else()
    set(copy FALSE)
    message(WARNING "${DST} was changed after the build copied it there; it is kept and ${SRC} is not "
                    "copied over it. Delete it to get ${SRC} again.")
  endif()
endif()
if(copy)
  file(COPY_FILE "${SRC}" "${DST}")
  set(earlier "${source_hash}")
endif()
# Written on every run: it is also the build's record that this run happened.
file(WRITE "${STAMP}" "${earlier}")
