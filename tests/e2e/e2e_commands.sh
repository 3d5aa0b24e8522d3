# SPDX-License-Identifier: GPL-3.0-or-later
# The whole to-do list worked with the keys and the mouse, checking the list file after each step.
# Rows are at least 30 and at most 45 pixels tall, so y 10 lies in the first row and 48 in the
# second; the list's client area starts one pixel inside the window at (192, 113).
row0=(252 124)
row1=(252 162)

printf 'kept\n' >wistrel.txt
start
xdotool type --delay 30 "first"
xdotool key Return
expect_file 'kept\r\nfirst\r\n'

xdotool mousemove "${row0[@]}" click 1
sleep 0.2
xdotool key Delete
expect_file 'first\r\n'

sleep 0.5 # apart from the click before, or the two would make a double-click
xdotool mousemove "${row0[@]}" click --repeat 2 --delay 80 1
expect_file ''
sleep 0.2
xdotool type --delay 30 "1st"
xdotool key Return
expect_file '1st\r\n'

# Any other key in the list brings the entry box back.
xdotool key F2
sleep 0.2
xdotool type --delay 30 "second"
xdotool key Return
expect_file '1st\r\nsecond\r\n'

# A real drag by the pointer: the first item onto the second.
sleep 0.5
xdotool mousemove "${row0[@]}" mousedown 1
for step in 5 10 20 30 38; do
    xdotool mousemove 252 $((124 + step))
    sleep 0.05
done
xdotool mouseup 1
expect_file 'second\r\n1st\r\n'

# A held Delete takes the selected item and no more. The list written from outside never had the
# items typed here, which the program puts back after it.
# Written whole under another name and renamed over the list, as editors and sync engines write:
# a list rewritten in place can be read half written, and saved over in between.
printf 'a\r\nb\r\nc\r\n' >outside.tmp
mv outside.tmp wistrel.txt
sleep 0.5 # the program sees the change within a moment
expect_file 'a\r\nb\r\nc\r\nsecond\r\n1st\r\n'
xdotool mousemove "${row1[@]}" click 1
sleep 0.2
xdotool keydown Delete
sleep 0.9
xdotool keyup Delete
expect_file 'a\r\nc\r\nsecond\r\n1st\r\n'

# A paste of several lines into the entry box takes the first line only.
printf 'x\ny\r\0z' | xclip -selection clipboard -i &
clip_pid=$!
sleep 0.3
xdotool key F2
sleep 0.2
xdotool key ctrl+v Return
expect_file 'a\r\nc\r\nsecond\r\n1st\r\nx\r\n'
kill "$clip_pid" 2>/dev/null || true

xdotool key Escape
wait_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code after Escape"
expect_file 'a\r\nc\r\nsecond\r\n1st\r\nx\r\n'
