# Fails when the page, one self-contained file, is not smaller than its limit, so that what it
# carries stays a quick download and a small attachment.
#   cmake -DPAGE=grimspire-inspect.html -DLIMIT=200000 -P page_size.cmake
file(SIZE "${PAGE}" size)
if(NOT size LESS LIMIT)
  message(FATAL_ERROR "the page is ${size} bytes, and it must stay under ${LIMIT}")
endif()
message(STATUS "the page is ${size} bytes, under ${LIMIT}")
