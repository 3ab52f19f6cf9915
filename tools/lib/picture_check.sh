# How well the game's picture fills the screen and how crisp it is, measured from screenshots
# in real pixels: the fill tests under Xvfb, the Wayland test and the Windows smoke test.
# Source it from bash after tools/lib/window.sh (for $work, fail and layout_read).
#
# Needs ImageMagick (convert, compare).

# frame_measure IMAGE: finds the field frame of the game screen in IMAGE (a real-pixel shot of
# the whole window or screen, the game screen up), and from it where the 640 x 480 picture
# lies. The frame's walls are the outermost lit pixels of the row across the image's middle;
# its top and its floor, the outermost lit pixels of the column through the left wall. Sets
# $frame_left $frame_top $frame_right $frame_bottom (ends exclusive), the picture's scale
# across and down ($measured_scale_x, $measured_scale_y) and its rectangle ($measured_x,
# $measured_y, $measured_width, $measured_height, to a tenth of a pixel). False when there is
# no frame there.
frame_measure() {
    local image=$1 w h box bw bx by bh
    layout_read
    read -r w h < <(convert "$image" -format '%w %h' info:)
    # The picture's black and the frame's dark well differ by more than 4 %; a black border
    # makes sure the trim finds black at the corners. (An all-black row gives no box, and a
    # warning from ImageMagick, left out.)
    box=$(convert "$image" -alpha off -crop "${w}x1+0+$((h / 2))" +repage -bordercolor black -border 1 -fuzz 4% \
        -format '%@' info: 2>/dev/null) || return 1
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    bw=${BASH_REMATCH[1]} bx=${BASH_REMATCH[3]}
    [ "$bw" -ge "$layout_field_frame_width" ] && [ "$bw" -lt "$w" ] || return 1
    frame_left=$((bx - 1))
    frame_right=$((frame_left + bw))
    # Half a cell into the left wall.
    local column=$((frame_left + bw * layout_cell / layout_field_frame_width / 2))
    box=$(convert "$image" -alpha off -crop "1x$h+$column+0" +repage -bordercolor black -border 1 -fuzz 4% \
        -format '%@' info: 2>/dev/null) || return 1
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    bh=${BASH_REMATCH[2]} by=${BASH_REMATCH[4]}
    [ "$bh" -ge "$layout_field_frame_height" ] && [ "$bh" -lt "$h" ] || return 1
    frame_top=$((by - 1))
    frame_bottom=$((frame_top + bh))
    read -r measured_scale_x measured_scale_y measured_x measured_y measured_width measured_height < <(
        awk -v l="$frame_left" -v r="$frame_right" -v t="$frame_top" -v b="$frame_bottom" \
            -v fx="$layout_field_frame_x" -v fy="$layout_field_frame_y" \
            -v fw="$layout_field_frame_width" -v fh="$layout_field_frame_height" 'BEGIN {
            sx = (r - l) / fw; sy = (b - t) / fh
            printf "%.4f %.4f %.1f %.1f %.1f %.1f\n", sx, sy, l - fx * sx, t - fy * sy, 640 * sx, 480 * sy
        }')
}

# fill_share W H: the share, in percent, of the limiting side of a W x H screen that the
# measured picture (frame_measure) fills, to $fill_percent.
fill_share() {
    fill_percent=$(awk -v w="$1" -v h="$2" -v pw="$measured_width" -v ph="$measured_height" \
        'BEGIN { printf "%.1f\n", (w * 480 <= h * 640) ? 100 * pw / w : 100 * ph / h }')
}

# lit_box IMAGE: the smallest rectangle that holds every pixel of IMAGE that is not black (more
# than 4 % from it), to $lit_x $lit_y $lit_width $lit_height. False when all is black.
lit_box() {
    local box
    box=$(convert "$1" -alpha off -bordercolor black -border 1 -fuzz 4% -format '%@' info: 2>/dev/null) || return 1
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    lit_width=${BASH_REMATCH[1]} lit_height=${BASH_REMATCH[2]}
    lit_x=$((BASH_REMATCH[3] - 1)) lit_y=$((BASH_REMATCH[4] - 1))
    [ "$lit_width" -gt 0 ] && [ "$lit_height" -gt 0 ] && [ "$lit_x" -ge 0 ]
}

# box_scaled X Y W H: the last lit_box is the 1x rectangle (X, Y, W, H) of the picture as the
# picture shows at $picture_width x $picture_height from ($picture_x, $picture_y) (picture_fit),
# to two pixels (an edge blurs over one).
box_scaled() {
    awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v px="$picture_x" -v py="$picture_y" -v pw="$picture_width" \
        -v ph="$picture_height" -v lx="$lit_x" -v ly="$lit_y" -v lw="$lit_width" -v lh="$lit_height" '
        function near(a, b) { return a - b <= 2 && b - a <= 2 }
        BEGIN {
            sx = pw / 640; sy = ph / 480
            exit !(near(lx, px + x * sx) && near(ly, py + y * sy) && near(lx + lw, px + (x + w) * sx) &&
                near(ly + lh, py + (y + h) * sy))
        }'
}

# note_title_box: the lit box of the title in the last shot's 1x picture (taken at a whole
# multiple, where the shot reads it back exactly), for title_fills.
note_title_box() {
    lit_box "$work/window.png" || fail "no title in the shot"
    title_box=("$lit_x" "$lit_y" "$lit_width" "$lit_height")
}
# title_fills W H: the last shot (shoot) is of a W x H window that shows the title, landed
# where and as large as the picture's rectangle has it (picture_fit). The title read back at
# its place is not enough near 1x, where a whole-multiple picture lies almost on the filled one.
title_fills() {
    [ "${window_width}x$window_height" = "$1x$2" ] && title_shown && lit_box "$work/whole.png" && box_scaled "${title_box[@]}"
}

# lit_outside IMAGE X Y W H: how many pixels of IMAGE outside that rectangle are not black.
lit_outside() {
    convert "$1" -alpha off -fill black -draw "rectangle $2,$3 $(($2 + $4 - 1)),$(($3 + $5 - 1))" \
        -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:
}

# gradient_energy IMAGE: the sum over the image of the squared differences between each pixel
# and its right and lower neighbours. Sharp edges carry much of it; a blur spreads an edge's
# step over more pixels, and the energy falls.
gradient_energy() {
    local w h
    read -r w h < <(convert "$1" -format '%w %h' info:)
    convert "$1" -alpha off \
        \( -clone 0 -crop "$((w - 1))x$h+1+0" +repage \) \( -clone 0 -crop "$((w - 1))x$h+0+0" +repage \) \
        \( -clone 0 -crop "${w}x$((h - 1))+0+1" +repage \) \( -clone 0 -crop "${w}x$((h - 1))+0+0" +repage \) -delete 0 \
        \( -clone 0,1 -compose difference -composite -evaluate pow 2 \) \
        \( -clone 2,3 -compose difference -composite -evaluate pow 2 \) -delete 0-3 \
        -format '%[fx:mean*w*h] ' info: | awk '{ printf "%.3f\n", $1 + $2 }'
}

# The crisp picture keeps at least this share of the gradient energy of the same picture
# blown up nearest-neighbour: about 0.65 for the sharp way between whole multiples, 1 at
# them; a plain linear blow-up keeps 0.2 to 0.45.
crisp_floor=0.55

# crispness SHOT ONE: how crisp SHOT (the picture as the screen shows it, cut out at its
# size) is against ONE, the same 640 x 480 picture at 1x: $crisp_ratio is SHOT's gradient
# energy over that of ONE blown up to SHOT's size nearest-neighbour, and $linear_ratio that
# of ONE blown up with plain linear filtering, the blur the check must tell apart (below
# $crisp_floor). False, with $crisp_ratio set, when SHOT is below the floor; fails the test
# when the linear blow-up is not.
crispness() {
    local size nearest shown linear
    size=$(convert "$1" -format '%wx%h' info:)
    convert "$2" -alpha off -sample "$size!" "$work/crisp-nearest.png"
    convert "$2" -alpha off -filter Triangle -resize "$size!" "$work/crisp-linear.png"
    nearest=$(gradient_energy "$work/crisp-nearest.png")
    shown=$(gradient_energy "$1")
    linear=$(gradient_energy "$work/crisp-linear.png")
    read -r crisp_ratio linear_ratio < <(awk -v n="$nearest" -v s="$shown" -v l="$linear" \
        'BEGIN { if (n <= 0) n = 1e-9; printf "%.3f %.3f\n", s / n, l / n }')
    awk -v l="$linear_ratio" -v f="$crisp_floor" 'BEGIN { exit !(l < f) }' ||
        fail "the crispness check cannot tell a linear blow-up ($linear_ratio) at $size from a crisp one"
    awk -v c="$crisp_ratio" -v f="$crisp_floor" 'BEGIN { exit !(c >= f) }'
}
