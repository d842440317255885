// Where the emulated screen stands in the window, and the size the window opens at.
#pragma once

namespace hosts::sdl {

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

struct PictureLayout {
    // The picture within the drawable area; black bars fill the rest.
    Box box;
    // The whole factors of the sharp copy that is then smoothed into the box.
    int scaleX = 1;
    int scaleY = 1;
};

// The largest frame of the monitor's shape that fits the drawable area, centred: 4:3, where each
// pixel of the 320×200 screen is 1.2 times as tall as wide, or 8:5 with square pixels. Both screen
// widths (320 and 640) fill the same frame. The whole factors are the smallest that make the sharp
// copy at least as large as the box, so smoothing only ever shrinks it by less than one copy of a
// pixel: every row and column keeps its edges to within one blended pixel.
PictureLayout layoutPicture(int outputWidth, int outputHeight, int screenWidth, bool squarePixels);

struct WindowSize {
    int width = 0;
    int height = 0;
    int scale = 0;  // the whole scale taken for a scale asked for; 0 otherwise
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// With scale N: N × 320 by N × 240 (N × 200 with square pixels), or the largest whole scale
// from 1 up that fits the desktop's usable area (a margin left for the window's frame) where N
// does not. With scale 0: the largest whole scale that fits the desktop where that is 960 wide or
// more; else 960 wide where that fits, smaller where not, never below 320 wide. An unknown desktop
// (0 × 0) takes the scale as asked, or the 960-wide size.
WindowSize initialWindowSize(int scale, bool squarePixels, int desktopWidth, int desktopHeight);

// The scale (1 to 16) whose window is nearest a size the player gave the window: the nearest whole
// number to its width over 320 or its height over 240 (200 with square pixels), whichever is smaller.
int scaleOfWindowSize(int width, int height, bool squarePixels);

}  // namespace hosts::sdl
