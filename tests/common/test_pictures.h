// Small picture files for the image tests, written in memory: n x n pixels
// in four quarters, red, green, blue and yellow (top left, top right, bottom
// left, bottom right); with a hole, the yellow quarter is transparent.
#pragma once
#include <string>

// 0xRRGGBB of pixel (x, y), counted from the top left.
unsigned quarter_colour(int x, int y, int n);
// True when a BGRA pixel has the 0xRRGGBB colour, give or take JPEG's
// losses.
bool near_colour(unsigned bgra, unsigned rgb);
// Checks a pixel well inside each quarter of an n x n picture (rows of
// rowWords BGRA words, top-down unless bottomUp): its colour and opaque, or
// transparent in the hole.
void expect_quarters(const unsigned *px, int n, int rowWords, bool hole, bool bottomUp, const char *what);
// A 24-bit BMP file.
std::string quarters_bmp(int n);
// An ICO file of one 24-bit icon whose AND mask makes the hole.
std::string quarters_ico(int n);
// A GIF file (4-colour table, uncompressed codes); hole: yellow transparent.
std::string quarters_gif(int n, bool hole);
// The JPEG of the fixtures (48 x 48 quarters).
std::string quarters_jpeg48(void);
