# Fails when a source includes a header of a higher level.
#   cmake -DROOT=<folder> "-DLEVELS=<folder>|<folder>|..." -P CheckLevels.cmake
# LEVELS lists folders under ROOT from the lowest level up, each with its subfolders. A unit may
# include headers of its own level and of those below; headers are known by file name, and
# files outside the listed folders are not checked.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" LEVELS "${LEVELS}")

set(header_level "")
set(index 0)
foreach(level ${LEVELS})
  file(GLOB_RECURSE headers ${ROOT}/${level}/*.h)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    string(MAKE_C_IDENTIFIER ${name} key)
    set(level_of_${key} ${index})
    set(folder_of_${key} ${level})
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

set(failures "")
set(index 0)
foreach(level ${LEVELS})
  file(GLOB_RECURSE sources ${ROOT}/${level}/*.h ${ROOT}/${level}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      get_filename_component(name ${included} NAME)
      string(MAKE_C_IDENTIFIER ${name} key)
      if(DEFINED level_of_${key} AND level_of_${key} GREATER index)
        file(RELATIVE_PATH relative ${ROOT} ${source})
        list(APPEND failures "${relative} (${level}) includes ${name} (${folder_of_${key}})")
      endif()
    endforeach()
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes from a higher level:\n  ${text}")
endif()
