// The ADPCM decoder against hand-worked vectors.
#include "runtime/audio/adpcm.h"
#include "tools/disc_builder.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// A 4-bit group whose every unit has one parameter and the same 28 samples.
std::vector<uint8_t> uniform_group(uint8_t parameter, const std::vector<int>& samples, bool eight_bit = false) {
    // A group always holds 128 bytes, so 4-bit units come eight to a group (8 * 28 = 224 samples)
    // and 8-bit units four (112).
    size_t units = eight_bit ? 4 : 8;
    return fixture::sound_group(eight_bit, std::vector<uint8_t>(units, parameter),
                                std::vector<std::vector<int>>(units, samples));
}

std::vector<int> constant(int v) { return std::vector<int>(28, v); }

// The parameter bytes are random along with the samples, so mixed filters and ranges can come up.
// Callers seed the generator with a constant, which makes each run repeat the same bytes.
std::vector<uint8_t> random_groups(std::mt19937& rng, int count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 128);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
}

// Without a state the decode starts from zeroed history. With one, the caller's history is used
// and left updated, so successive calls can continue one stream.
std::vector<int16_t> decode(const std::vector<uint8_t>& groups, uint8_t coding, AdpcmPredictorState* state = nullptr) {
    AdpcmPredictorState fresh = {};
    // 224 values per group is the largest output any coding gives, so the buffer fits before the
    // real count is known.
    std::vector<int16_t> out(groups.size() / 128 * 224);
    int32_t n = adpcm_decode_groups(state ? state : &fresh, groups.data(), static_cast<int32_t>(groups.size() / 128),
                                    coding, out.data());
    // The decoder counts frames, not values: one 4-bit stereo group returns 112 and keeps 224
    // values, while one 8-bit mono group returns 112 and keeps 112.
    out.resize(static_cast<size_t>(n) * ((coding & adpcm_coding_stereo) ? 2 : 1));
    return out;
}

} // namespace

// The low four bits of a parameter are the range and the next two the filter. 0xBE exercises both
// rules at once: its top bits drop to leave filter 3, and range 14 acts as 9, giving 0x39.
TEST(Adpcm, RangesAboveTwelveDecodeAsNineAndTopBitsChangeNothing) {
    std::mt19937 rng(7);
    std::vector<int> samples(28);
    for (int& s : samples) s = static_cast<int>(rng() % 16) - 8;
    struct Case {
        uint8_t parameter, same_as;
    } cases[] = {{0x0D, 0x09}, {0x0E, 0x09}, {0x0F, 0x09}, {0x2F, 0x29}, {0xC5, 0x05}, {0x73, 0x33}, {0xBE, 0x39}};
    for (const Case& c : cases)
        for (bool eight_bit : {false, true}) {
            // Scaling a copy leaves the 4-bit samples intact for the next case. Times 16, -8..7
            // becomes -128..112, which still fits a signed byte.
            std::vector<int> s = samples;
            if (eight_bit)
                for (int& v : s) v *= 16;
            SCOPED_TRACE(testing::Message() << std::hex << int(c.parameter) << (eight_bit ? " 8-bit" : " 4-bit"));
            uint8_t coding = eight_bit ? adpcm_coding_8bit : 0;
            EXPECT_EQ(decode(uniform_group(c.parameter, s, eight_bit), coding),
                      decode(uniform_group(c.same_as, s, eight_bit), coding));
        }
    // Range 9 itself: 7 * 4096 >> 9 and -8 * 4096 >> 9.
    std::vector<int16_t> out = decode(uniform_group(0x0F, {7, -8}), 0);
    // Filter 0 adds no prediction, so the second value does not depend on the first.
    EXPECT_EQ(out[0], 56);
    EXPECT_EQ(out[1], -64);
}

TEST(Adpcm, FiltersPredictFromTheLastTwoSamples) {
    struct Case {
        uint8_t parameter;
        int32_t last, before;
        int nibble;
        int16_t first;
    } cases[] = {
        {0x00, 1000, 500, 3, 12288},        // filter 0: the sample alone
        {0x14, 1000, 500, 1, 938 + 256},    // (60000 + 32) >> 6 = 938
        {0x10, -1001, 0, 0, -938},          // -60028 >> 6 rounds down
        {0x24, 1000, 500, 1, 1391 + 256},   // (115000 - 26000 + 32) >> 6
        {0x34, 1000, 500, 1, 1102 + 256},   // (98000 - 27500 + 32) >> 6
        {0x3C, -2000, -3000, -8, -484 - 8}, // -30968 >> 6 rounds down; -8 * 4096 >> 12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.parameter));
        // Mono decoding uses only index 0 of each history pair, so the second entries can stay
        // zero.
        AdpcmPredictorState state = {{c.last, 0}, {c.before, 0}};
        std::vector<int16_t> out = decode(uniform_group(c.parameter, constant(c.nibble)), 0, &state);
        // Only the first sample rests on the preset history alone; later ones already build on
        // decoded output.
        EXPECT_EQ(out[0], c.first);
    }
}

// The history must hold the clamped value. If the raw sum 59391 were kept, the second prediction
// would be 55679 and clamp to 32767 instead of giving 30719.
TEST(Adpcm, ClampedSamplesEnterThePrediction) {
    struct Case {
        int32_t last;
        int nibble;
        int16_t first, second;
    } cases[] = {
        // 28672 + 30719 clamps; the next prediction is (32767 * 60 + 32) >> 6 = 30719.
        {32767, 7, 32767, 30719},
        // -32768 - 30720 clamps; the next is (-32768 * 60 + 32) >> 6 = -30720.
        {-32768, -8, -32768, -30720},
    };
    for (const Case& c : cases) {
        AdpcmPredictorState state = {{c.last, 0}, {c.last, 0}};
        // Zeros after the first sample make the second output the bare prediction.
        std::vector<int> samples = constant(0);
        samples[0] = c.nibble;
        std::vector<int16_t> out = decode(uniform_group(0x10, samples), 0, &state);
        EXPECT_EQ(out[0], c.first);
        EXPECT_EQ(out[1], c.second);
    }
}

TEST(Adpcm, SamplesOrFramesPerCoding) {
    std::mt19937 rng(1);
    std::vector<uint8_t> groups = random_groups(rng, 3);
    struct Case {
        uint8_t coding;
        int32_t per_group;
    } cases[] = {{0x01, 112}, {0x11, 56}, {0x00, 224}, {0x10, 112}, {0x05, 112}, {0x04, 224}};
    for (const Case& c : cases) {
        AdpcmPredictorState state = {};
        // One element more than three of the largest groups need, so even coding 0x00, which fills
        // 672 values, leaves a marker behind its output.
        std::vector<int16_t> out(3 * 224 + 1, 0x5A5A);
        EXPECT_EQ(adpcm_decode_groups(&state, groups.data(), 3, c.coding, out.data()), 3 * c.per_group);
        // Stereo writes two values per frame: coding 0x11 gives 3 * 56 * 2 = 336, so index 336
        // must still hold the marker.
        int written = 3 * c.per_group * ((c.coding & 1) + 1);
        EXPECT_EQ(out[static_cast<size_t>(written)], 0x5A5A) << "wrote past its output";
    }
    // A zero or negative count must return 0 and touch neither the output nor the history.
    for (int32_t count : {0, -1}) {
        AdpcmPredictorState state = {{5, 6}, {7, 8}};
        int16_t out[1] = {0x5A5A};
        EXPECT_EQ(adpcm_decode_groups(&state, groups.data(), count, 0x01, out), 0);
        EXPECT_EQ(out[0], 0x5A5A);
        EXPECT_EQ(state.last[0], 5);
    }
}

TEST(Adpcm, PredictionCarriesAcrossCalls) {
    std::mt19937 rng(3);
    std::vector<uint8_t> groups = random_groups(rng, 5);
    // These are the four combinations of mono or stereo with 4-bit or 8-bit samples.
    for (uint8_t coding : {0x00, 0x01, 0x10, 0x11}) {
        SCOPED_TRACE(int(coding));
        std::vector<int16_t> whole = decode(groups, coding);
        AdpcmPredictorState state = {};
        // The first group has to be decoded before the rest, through the same state. A fresh state
        // for the second call would predict its first samples from zero and could differ from the
        // whole decode.
        std::vector<int16_t> parts = decode(std::vector<uint8_t>(groups.begin(), groups.begin() + 128), coding, &state);
        std::vector<int16_t> rest = decode(std::vector<uint8_t>(groups.begin() + 128, groups.end()), coding, &state);
        parts.insert(parts.end(), rest.begin(), rest.end());
        EXPECT_EQ(parts, whole);
    }
}

TEST(Adpcm, EightBitGroupsReadBytesAndTheirOwnParameters) {
    std::vector<int> samples = constant(0);
    // The extremes and the values around zero show that bytes are read as signed and scaled by 256
    // before the range shift: -128 becomes -32768 at range 0 and -128 again at range 8.
    samples[0] = -128;
    samples[1] = 127;
    samples[2] = 1;
    samples[3] = -1;
    std::vector<uint8_t> group =
        fixture::sound_group(true, {0x00, 0x08, 0x00, 0x00}, {samples, samples, samples, samples});
    // Bytes 4-15 are copies that the decoder must not read.
    for (int i = 4; i < 16; i++) group[static_cast<size_t>(i)] = 0x3C;
    std::vector<int16_t> mono = decode(group, adpcm_coding_8bit);
    ASSERT_EQ(mono.size(), 112u);
    EXPECT_EQ(std::vector<int16_t>(mono.begin(), mono.begin() + 4), (std::vector<int16_t>{-32768, 32512, 256, -256}));
    // Unit 1 has range 8 and continues the mono prediction with filter 0.
    EXPECT_EQ(std::vector<int16_t>(mono.begin() + 28, mono.begin() + 32), (std::vector<int16_t>{-128, 127, 1, -1}));
}

TEST(Adpcm, FourBitGroupsReadTheirParametersFromByteFour) {
    std::vector<uint8_t> group = uniform_group(0x04, constant(3));
    // Bytes 4 to 11 keep the real parameters, one per unit. The others get filter 3 with range 12,
    // which would change the output if they were read.
    for (int i : {0, 1, 2, 3, 12, 13, 14, 15}) group[static_cast<size_t>(i)] = 0x3C;
    std::vector<int16_t> out = decode(group, 0);
    EXPECT_EQ(out[0], 3 * 4096 >> 4);
    // Index 223 is the last sample of unit 7, so this covers the last parameter, in byte 11, as
    // the line above covers the first.
    EXPECT_EQ(out[223], 3 * 4096 >> 4);
}

TEST(Adpcm, StereoTakesEvenUnitsLeftAndKeepsEachSidesPrediction) {
    std::vector<std::vector<int>> samples;
    // A different level in each unit, -4 to 3, makes a swapped or misplaced unit visible. Sample s
    // of unit u lands at 2 * (28 * (u / 2) + s) + u % 2.
    for (int u = 0; u < 8; u++) samples.push_back(constant(u - 4));
    // With silent samples, unit 2 outputs its prediction alone.
    samples[2] = constant(0);
    std::vector<uint8_t> parameters(8, 0x00);
    parameters[2] = 0x10; // filter 1 on unit 2: predicted from unit 0's last sample
    std::vector<int16_t> out = decode(fixture::sound_group(false, parameters, samples), adpcm_coding_stereo);
    ASSERT_EQ(out.size(), 224u);
    EXPECT_EQ(out[0], -4 * 4096); // unit 0, left
    EXPECT_EQ(out[1], -3 * 4096); // unit 1, right
    EXPECT_EQ(out[2 * 27 + 1], -3 * 4096);
    // This is -15360. Had the right side's -12288 been used as history, it would be -11520.
    EXPECT_EQ(out[2 * 28], (-16384 * 60 + 32) >> 6); // unit 2 follows unit 0, not unit 1
    EXPECT_EQ(out[2 * 28 + 1], -1 * 4096);           // unit 3
    EXPECT_EQ(out[2 * 84], 2 * 4096);                // unit 6
    EXPECT_EQ(out[2 * 111 + 1], 3 * 4096);           // unit 7's last
}
