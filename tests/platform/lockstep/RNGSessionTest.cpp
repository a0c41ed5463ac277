/*
 * Pins down the random session that simulation code draws from, by running sessions from fixed
 * seeds, so each run of these tests sees the same sequence. The draw forms are compared with plain
 * 32-bit draws to show that they advance the state equally, then checked for empty, tiny and
 * extreme ranges. The last test fixes the first outputs of one seed and passes the state through a
 * BitStream, after which the copy must continue exactly where the source stands.
 */
#include "platform/lockstep/RNGSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "platform/lockstep/BitStream.h"

namespace lockstep {
namespace {

TEST(RNGSessionTest, EveryDrawTakesExactlyOneStep) {
    const std::function<void(RNGSession&)> draws[] = {
        [](RNGSession& r) { (void)r.Next(); },
        [](RNGSession& r) { (void)r.Next(FP::_1, FP::_5); },
        [](RNGSession& r) { (void)r.Next(FP::_5, FP::_1); },  // empty range
        [](RNGSession& r) { (void)r.NextInclusive(FP::_1, FP::_1); },
        [](RNGSession& r) { (void)r.NextInclusive(-FP::_3, FP::_3); },
        [](RNGSession& r) { (void)r.Next(0, 10); },
        [](RNGSession& r) { (void)r.Next(10, 10); },
        [](RNGSession& r) { (void)r.NextInclusive(0, 1); },
        [](RNGSession& r) { (void)r.NextInclusive(7, -7); },
    };
    for (const auto& draw : draws) {
        // Both sessions start equal and b advances by one raw draw a round. Since whole sessions
        // are compared, a form that skipped its draw on an empty range, or drew again to reject a
        // value, would differ from b in the first round.
        RNGSession a(42);
        RNGSession b(42);
        for (int i = 0; i < 5; ++i) {
            draw(a);
            (void)b.NextUInt32();
            EXPECT_EQ(a, b);
        }
    }
}

TEST(RNGSessionTest, EmptyRangesGiveMin) {
    RNGSession r(7);
    EXPECT_EQ(r.Next(5, 5), 5);
    // A max below min counts as empty; the bounds are not swapped.
    EXPECT_EQ(r.Next(5, -3), 5);
    EXPECT_EQ(r.NextInclusive(5, 4), 5);
    EXPECT_EQ(r.NextInclusive(5, 5), 5);
    EXPECT_EQ(r.Next(FP::_3, FP::_2), FP::_3);
    EXPECT_EQ(r.NextInclusive(FP::_3, FP::_3), FP::_3);
}

TEST(RNGSessionTest, RangesAreHalfOpenOrInclusiveAndReachTheirEnds) {
    RNGSession r(2024);
    std::set<int32_t> halfOpen, inclusive;
    // The extremes start inverted so that the first draw replaces both.
    FP minFp = FP::MaxValue, maxFp = FP::MinValue;
    for (int i = 0; i < 4000; ++i) {
        int32_t a = r.Next(-2, 3);
        EXPECT_GE(a, -2);
        EXPECT_LT(a, 3);
        halfOpen.insert(a);
        int32_t b = r.NextInclusive(-2, 3);
        EXPECT_GE(b, -2);
        EXPECT_LE(b, 3);
        inclusive.insert(b);
        FP f = r.Next();
        EXPECT_GE(f, FP::Zero);
        EXPECT_LT(f, FP::_1);
        FP g = r.Next(FP::_2, FP::_3);
        EXPECT_GE(g, FP::_2);
        EXPECT_LT(g, FP::_3);
        minFp = FPMath::Min(minFp, g);
        maxFp = FPMath::Max(maxFp, g);
    }
    EXPECT_EQ(halfOpen, (std::set<int32_t>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(inclusive, (std::set<int32_t>{-2, -1, 0, 1, 2, 3}));
    // The margins are needed because random draws come close to the ends without having to hit
    // them.
    EXPECT_LT(minFp, FP::_2 + FP::FromRaw(2000));
    EXPECT_GT(maxFp, FP::_3 - FP::FromRaw(2000));
}

TEST(RNGSessionTest, InclusiveFormReachesMaxOfATinyRange) {
    RNGSession r(1);
    bool sawMax = false;
    for (int i = 0; i < 200; ++i) {
        // The bounds are neighbouring raw values, so a half-open draw could only give 10; seeing
        // 11 proves that max is included.
        FP v = r.NextInclusive(FP::FromRaw(10), FP::FromRaw(11));
        EXPECT_TRUE(v.RawValue == 10 || v.RawValue == 11);
        sawMax |= v.RawValue == 11;
    }
    EXPECT_TRUE(sawMax);
}

TEST(RNGSessionTest, ExtremeRangesStayInRange) {
    RNGSession r(99);
    for (int i = 0; i < 1000; ++i) {
        (void)r.Next(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        // This range holds 2^32 values, a count that wraps to 0 in 32 bits. Any int32_t is a valid
        // result, so there is nothing to assert about the value.
        int32_t v = r.NextInclusive(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        (void)v;
        FP f = r.NextInclusive(FP::MinValue, FP::MaxValue);
        (void)f;
        FP g = r.Next(FP::UseableMin, FP::UseableMax);
        EXPECT_GE(g, FP::UseableMin);
        EXPECT_LT(g, FP::UseableMax);
    }
}

TEST(RNGSessionTest, SequenceIsFixedBySeedAndSurvivesSerialisation) {
    RNGSession a(12345);
    // Pinned: these values are part of every recorded match; a change breaks replays between builds.
    EXPECT_EQ(a.NextUInt32(), 0x93A0629Cu);
    EXPECT_EQ(a.NextUInt32(), 0x2649C314u);
    EXPECT_NE(RNGSession(1).NextUInt32(), RNGSession(2).NextUInt32());

    BitStream out;
    a.Serialize(out);
    EXPECT_EQ(out.BytesUsed(), 16u);
    auto bytes = out.ToArray();
    BitStream in(bytes);
    // The seedless session takes its whole state from the stream, and the next draw from each must
    // then agree.
    RNGSession b;
    b.Serialize(in);
    EXPECT_FALSE(in.Error());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.Next(0, 1000), b.Next(0, 1000));
}

}  // namespace
}  // namespace lockstep
