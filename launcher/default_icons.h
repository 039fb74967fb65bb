// The default icon set of the launcher stubs: three 32-bit icon images
// (48, 32 and 16 pixels square) in the icon-resource form, a
// BITMAPINFOHEADER, the BGRA pixels bottom-up and the AND mask, back to back.
#pragma once

#define ICON_IMAGE_COUNT 3

// Width of image i (0 to 2): 48, 32, 16.
int icon_image_width(int i);
// Bytes of an image of width w: 40 + w * w * 4 + w rows of the mask, each
// padded to 4 bytes.
int icon_image_len(int w);
// Draws image i into out (icon_image_len bytes).
void draw_icon_image(int i, unsigned char *out);
