# Writes the score overlay's fanfare videos (two seconds each, our own animation and chord) with
# FFmpeg: cmake -DFFMPEG=... -DOUT=<folder> -P MakeFanfares.cmake
set(names Fanfare1 Fanfare2 Fanfare3 Fanfare1-1 Fanfare2-1 Fanfare3-1 FanfareGong)
set(colours "#ffd040" "#40d0ff" "#ff60a0" "#ffe070" "#70e0ff" "#ff80c0" "#c08040")
set(notes 523 440 392 659 587 494 110)
foreach(i RANGE 6)
  list(GET names ${i} name)
  list(GET colours ${i} colour)
  list(GET notes ${i} note)
  math(EXPR fifth "${note} * 3 / 2")
  execute_process(
    COMMAND ${FFMPEG} -hide_banner -loglevel error -y
      -f lavfi -i "life=s=320x240:mold=10:r=15:ratio=0.1:seed=${i}:death_color=#200818:life_color=${colour}"
      -f lavfi -i "sine=f=${note}:d=2,volume=0.4[a];sine=f=${fifth}:d=2,volume=0.3[b];[a][b]amix=inputs=2"
      -t 2 -c:v wmv2 -b:v 300k -c:a wmav2 -b:a 64k -f asf ${OUT}/${name}.wmv
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not write ${OUT}/${name}.wmv")
  endif()
endforeach()
