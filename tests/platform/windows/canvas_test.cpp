/*
 * Checks the pixel canvas's drawing rules: filled rectangles leave out their right and bottom
 * edges, lines leave out their end point, and reads or writes outside the image do nothing, with a
 * read there giving 0.
 */
#include "platform/qt/image_canvas.h"

#include <gtest/gtest.h>

using platform::ImageCanvas;

TEST(ImageCanvas, RectanglesExcludeTheirRightAndBottomEdges)
{
    ImageCanvas canvas(20, 10, 0xC0C0C0);
    EXPECT_EQ(canvas.pixel(0, 0), 0xC0C0C0u);
    canvas.setBrush(0x008000);
    // Corners (2,3) and (5,6), with those edges left out, cover x 2 to 4 and y 3 to 5, which is
    // three by three, hence 9 painted pixels.
    canvas.fillRect(2, 3, 5, 6);
    int painted = 0;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            painted += canvas.pixel(x, y) == 0x008000u;
    EXPECT_EQ(painted, 9);
    EXPECT_EQ(canvas.pixel(2, 3), 0x008000u);
    EXPECT_EQ(canvas.pixel(4, 5), 0x008000u);
    EXPECT_EQ(canvas.pixel(5, 5), 0xC0C0C0u);
}

TEST(ImageCanvas, PixelsLinesAndTheOutside)
{
    ImageCanvas canvas(10, 10);
    canvas.setPixel(3, 4, 0x0000FF);
    EXPECT_EQ(canvas.pixel(3, 4), 0x0000FFu); // red in the low byte
    canvas.setPixel(-1, 4, 0xFFFFFF);         // ignored
    EXPECT_EQ(canvas.pixel(-1, 4), 0u);
    EXPECT_EQ(canvas.pixel(10, 0), 0u);

    canvas.setPen(0x00FFFF);
    canvas.moveTo(0, 8);
    canvas.lineTo(5, 8);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(canvas.pixel(x, 8), 0x00FFFFu) << x;
    EXPECT_EQ(canvas.pixel(5, 8), 0u) << "the end point is not drawn";
}
