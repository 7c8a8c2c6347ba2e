# Run by CPack after staging: files newer than SOURCE_DATE_EPOCH get that time, so that two
# package builds of one tree give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
find_program(TOUCH touch REQUIRED)
find_program(FIND find REQUIRED)
execute_process(COMMAND ${FIND} ${CPACK_TEMPORARY_INSTALL_DIRECTORY} -newermt "@$ENV{SOURCE_DATE_EPOCH}"
                        -exec ${TOUCH} --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} {} +
                COMMAND_ERROR_IS_FATAL ANY)
