/*
 * Checks a word filter that tells whether a text holds a listed word and masks such words with
 * asterisks. The list comes from LoadWords or from the component's own m_FileText, and both the
 * check and the masking use it.
 */
#include "client/services/TextFilterManager.h"

#include "tests/client/services/ServicesFixture.h"

namespace client::testing {
namespace {

class TextFilterManagerTest : public ServicesTest {};

TEST_F(TextFilterManagerTest, ListedWordsAreFoundAndMaskedCaseSensitively) {
    TextFilterManager* filter = Make<TextFilterManager>();
    filter->LoadWords("bad\r\nugly\rfoo\n\n𝄞x\n한국\n");
    EXPECT_EQ(filter->FilterList(), (std::vector<std::string>{"bad", "ugly", "foo", "𝄞x", "한국"}))
        << "CR LF and lone CR end lines; empty lines hold no word";
    struct Case {
        const char* text;
        bool found;
        const char* masked;
    };
    // A word is also found inside a longer one, as 한국 in 한국어. The mask has one asterisk per UTF-16
    // unit: 𝄞 counts two, so 𝄞x becomes three.
    const Case cases[] = {
        {"a bad and ugly day", true, "a *** and **** day"},
        {"nothing here", false, "nothing here"},
        {"BAD UGLY", false, "BAD UGLY"},
        {"badbad", true, "******"},
        {"𝄞x!", true, "***!"},  // three UTF-16 units
        {"한국어", true, "**어"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filter->CheckTextFilter(c.text), c.found) << c.text;
        EXPECT_EQ(filter->ChangeTextFilter(c.text), c.masked) << c.text;
    }
}

TEST_F(TextFilterManagerTest, AnEarlierMaskHidesAnOverlappingLaterWord) {
    TextFilterManager* filter = Make<TextFilterManager>();
    filter->LoadWords("abc\nbcd\ncd");
    EXPECT_EQ(filter->ChangeTextFilter("abcd"), "***d") << "bcd is no longer whole, cd is not either";
    // Were cd masked before bcd, the b would remain and the result would be b** ***.
    EXPECT_EQ(filter->ChangeTextFilter("bcd abc"), "*** ***");
}

TEST_F(TextFilterManagerTest, WithoutAWordListNothingIsFiltered) {
    TextFilterManager* none = Make<TextFilterManager>();
    EXPECT_FALSE(none->CheckTextFilter("bad"));
    EXPECT_EQ(none->ChangeTextFilter("bad"), "bad");
    engine::GameObject* go = engine::GameObject::Create("filter");
    // The object is inactive while the component is added, so m_FileText can be filled in before
    // the list is read on activation.
    go->SetActive(false);
    auto* loaded = go->AddComponent<TextFilterManager>();
    loaded->m_FileText = "bad\n";
    go->SetActive(true);
    EXPECT_TRUE(loaded->CheckTextFilter("so bad")) << "the asset is read on creation";
}

}  // namespace
}  // namespace client::testing
