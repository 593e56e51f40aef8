# Shared by the end-to-end tests: sourced, not run. Checks of a capture of Orbwick's client area:
# discs on the light grey ground, filling it from the top-left corner. check_picture compares the
# capture's size with $(client_size), which the sourcing script defines; fail comes from it too.
# A capture must show at least $min_colours colours (100 unless set).

ground='#EEEEEE'

# The number of pixels in a region (WxH+X+Y) that are not the ground colour.
disc_pixels() {
  convert "$1" -depth 8 -crop "$2" +repage -fill white +opaque "$ground" -fill black -opaque "$ground" \
    -format '%[fx:round(mean*w*h)]' info:
}

# Checks a capture of the client: the ground, the colours, and the discs filling it from the
# top-left corner, reaching the far edge `reach` (right, bottom or either) with the spare room,
# if `spare` says where, left blank.
check_picture() {
  local image=$1 reach=$2 spare=$3 w h colours ground_pixels
  read -r w h <<<"$(identify -format '%w %h' "$image")"
  [ "${w}x${h}" = "$(client_size)" ] || fail "$image is ${w}x${h}, the client $(client_size)"
  colours=$(identify -format '%k' "$image")
  [ "$colours" -ge "${min_colours:-100}" ] || fail "$image has only $colours colours"
  ground_pixels=$((w * h - $(disc_pixels "$image" "${w}x${h}+0+0")))
  [ "$ground_pixels" -gt 0 ] || fail "$image shows no ground $ground"
  [ "$(disc_pixels "$image" "$((w / 8))x$((h / 8))+0+0")" -gt 0 ] || fail "$image: no disc in the top-left area"
  [ "$(disc_pixels "$image" "4x${h}+0+0")" -gt 0 ] || fail "$image: spare room at the left"
  [ "$(disc_pixels "$image" "${w}x4+0+0")" -gt 0 ] || fail "$image: spare room at the top"
  local right bottom
  right=$(disc_pixels "$image" "4x${h}+$((w - 4))+0")
  bottom=$(disc_pixels "$image" "${w}x4+0+$((h - 4))")
  case $reach in
    right) [ "$right" -gt 0 ] || fail "$image: the discs do not reach the right edge" ;;
    bottom) [ "$bottom" -gt 0 ] || fail "$image: the discs do not reach the bottom edge" ;;
    *) [ "$right" -gt 0 ] || [ "$bottom" -gt 0 ] || fail "$image: the discs reach neither the right nor the bottom edge" ;;
  esac
  case $spare in
    right) [ "$(disc_pixels "$image" "$((w / 4))x${h}+$((w - w / 4))+0")" -eq 0 ] || fail "$image: no spare room at the right" ;;
    bottom) [ "$(disc_pixels "$image" "${w}x$((h / 4))+0+$((h - h / 4))")" -eq 0 ] || fail "$image: no spare room at the bottom" ;;
  esac
  echo "$image: ${w}x${h}, $colours colours, $ground_pixels ground pixels"
}
