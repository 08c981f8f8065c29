/*
 * Checks that Project takes in a start and an end image with the same result in one call or in
 * two, and that a refused pair changes nothing. The end image is the inverted start image, so
 * mixed-up buffers show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/bmpimage.h"
#include "model/error.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

// Inverts whatever follows the header, fill bytes included; bmp is a copy, so the caller's picture
// stays.
std::vector<std::uint8_t> inverted(std::vector<std::uint8_t> bmp) {
    for (std::size_t i = kBmpHeaderSize; i < bmp.size(); ++i)
        bmp[i] = static_cast<std::uint8_t>(255 - bmp[i]);
    return bmp;
}

std::vector<std::uint8_t> bytesOf(const MemoryStream& m) { return {m.Data(), m.Data() + m.Size()}; }

}  // namespace

// Both images taken in at once end as the two steps leave them, widening
// included (5 is not a multiple of 4).
TEST(ProjectImages, TogetherAsInTwoSteps) {
    for (const auto& [w, h] : {std::pair{8, 3}, std::pair{5, 4}}) {
        Project steps, together;
        steps.SetStartImage(MemoryStream(test::CoordinateBmp(w, h)));
        steps.SetEndImage(MemoryStream(inverted(test::CoordinateBmp(w, h))), "end.bmp");
        together.SetImages(MemoryStream(test::CoordinateBmp(w, h)),
                           MemoryStream(inverted(test::CoordinateBmp(w, h))), "end.bmp");
        EXPECT_EQ(bytesOf(*together.StartBmp), bytesOf(*steps.StartBmp)) << w;
        EXPECT_EQ(bytesOf(*together.EndBmp), bytesOf(*steps.EndBmp)) << w;
        EXPECT_EQ(together.ImgWidth, steps.ImgWidth);
        EXPECT_EQ(together.ImgHeight, h);
    }
}

TEST(ProjectImages, DifferentSizesAreRefusedAndTheProjectStaysAsItWas) {
    Project p;
    p.SetStartImage(MemoryStream(test::CoordinateBmp(4, 4)));
    // The start image alone already gives the project an end buffer, so EndBmp can be read here.
    const std::vector<std::uint8_t> before = bytesOf(*p.EndBmp);
    try {
        // Both pictures are 8 wide and differ in height, 3 against 4. Neither matches the loaded 4
        // x 4, so a half-done change would show below.
        p.SetImages(MemoryStream(test::CoordinateBmp(8, 3)),
                    MemoryStream(test::CoordinateBmp(8, 4)), "b.bmp");
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot use b.bmp as the end image: it is 8 x 4 pixels (after widening to a "
                     "multiple of 4), the start image is 8 x 3; both images must have the same "
                     "size");
    }
    EXPECT_EQ(p.ImgWidth, 4);
    EXPECT_EQ(bytesOf(*p.StartBmp), test::CoordinateBmp(4, 4));
    EXPECT_EQ(bytesOf(*p.EndBmp), before);
}
