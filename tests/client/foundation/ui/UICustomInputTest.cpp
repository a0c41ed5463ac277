/*
 * Checks what a UICustomInput writes to its label as focus, value, caret and composition change.
 * The fixture wires one input to a label and records its change and submit events. Tests act on
 * the input directly and mostly read the label straight afterwards; a frame is stepped only where
 * the engine's composition string has to be picked up. After a label's or input's plain fields are
 * set, UpdateLabel or a later change of focus or text brings the label up to date.
 */
#include <gtest/gtest.h>

#include "client/foundation/ui/UICustomInput.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

class UICustomInputTest : public ::testing::Test, public test::PopupFixture {
protected:
    // The label and default text are assigned after the component is added, so the final
    // UpdateLabel is what puts the placeholder on the label before a test reads it.
    void SetUp() override {
        engine::GameObject* go = ui::build::Child(*camera, "Input");
        ui::build::Panel(*go, 1);
        input = go->AddComponent<UICustomInput>();
        input->label = ui::build::Label(*go, "Label", {}, 200, 30, 1);
        input->defaultText = "Enter a code";
        input->onChange.Add([this] { ++changes; });
        input->onSubmit.Add([this] { submitted.push_back(input->value()); });
        input->UpdateLabel();
    }
    ui::UILabel* Label() const { return input->label.Get(); }
    UICustomInput* input = nullptr;
    int changes = 0;
    std::vector<std::string> submitted;
};

TEST_F(UICustomInputTest, ThePlaceholderShowsOnlyWhileEmptyAndUnfocused) {
    EXPECT_EQ(Label()->text(), "Enter a code");
    EXPECT_EQ(Label()->color, input->defaultColor);
    // Gaining focus raises the change event although the value is still empty, so a listener can't
    // take the event as proof of new text.
    input->isSelected(true);
    EXPECT_EQ(Label()->text(), "");
    EXPECT_EQ(Label()->color, input->activeTextColor);
    EXPECT_EQ(changes, 1) << "the change event fires on focus";
    EXPECT_NE(input->OnGUI(), nullptr);
    EXPECT_FALSE(Label()->supportEncoding);
    ASSERT_NE(input->Caret(), nullptr);
    EXPECT_EQ(input->Caret()->GetGameObject()->Name(), "Input Caret");
    input->isSelected(false);
    EXPECT_EQ(input->OnGUI(), nullptr);
    EXPECT_EQ(Label()->text(), "Enter a code");
    // The caret object outlives the loss of focus and is merely disabled.
    EXPECT_FALSE(input->Caret()->Enabled());
}

TEST_F(UICustomInputTest, PasswordsAreMaskedByTheFontsGlyph) {
    input->inputType = ui::UIInput::InputType::Password;
    input->value("abc");
    EXPECT_EQ(Label()->text(), "***");
    auto font = std::make_shared<ui::BitmapFont>();
    // With no '*' among its glyphs the font can't draw the usual mask, so 'x' takes its place.
    // Assigning the font doesn't redraw the label here; the UpdateLabel call does.
    font->glyphs = {'a', 'x'};
    Label()->bitmapFont = font;
    input->UpdateLabel();
    EXPECT_EQ(Label()->text(), "xxx") << "no '*' glyph";
}

TEST_F(UICustomInputTest, TheCompositionShowsAtTheCaret) {
    input->isSelected(true);
    input->Insert("AB");
    // Equal start and end make a plain caret, here between A and B, and the composed syllable is
    // expected at that index.
    input->SetSelection(1, 1);
    engine::Input::SetCompositionString("\xED\x95\x9C");  // a Hangul syllable being composed
    driver.Step();
    input->UpdateLabel();
    // The literal is split because B is a hex digit: written together, \x9CB would be read as one
    // escape.
    EXPECT_EQ(Label()->text(),
              "A\xED\x95\x9C"
              "B");
    ASSERT_TRUE(Label()->overlay.has_value());
    EXPECT_EQ(Label()->overlay->start, 1);
    // The composition string belongs to the engine's static Input, so it is cleared to keep it
    // from reaching later tests.
    engine::Input::SetCompositionString("");
    driver.Step();
}

TEST_F(UICustomInputTest, SelectingARangeEmptiesAndSubmits) {
    input->isSelected(true);
    input->Insert("give 100");
    // Unlike the empty range of a caret, a real range wipes the whole value, not just the four
    // selected characters. The submit handler records an empty string, so the value is cleared
    // before the event fires.
    input->SetSelection(0, 4);
    EXPECT_EQ(input->value(), "");
    EXPECT_EQ(submitted, (std::vector<std::string>{""}));
    EXPECT_EQ(Label()->text(), "");
}

TEST_F(UICustomInputTest, ALongLineScrollsToKeepTheCaretInView) {
    Label()->overflowMethod = ui::UILabel::Overflow::ClampContent;
    Label()->maxLineCount = 1;
    Label()->fontSize = 40;  // ten glyphs fit the 200 units
    input->isSelected(true);
    // Fifteen characters at 20 units each exceed the 200 units. With the caret at the end the last
    // ten are kept, starting at '5', and aligned right so the end stays visible.
    input->Insert("0123456789ABCDE");
    EXPECT_EQ(Label()->text(), "56789ABCDE");
    EXPECT_EQ(Label()->alignment, ui::UILabel::Alignment::Right);
    // With the caret at index 2 the text starts there and runs to the end, aligned left, so the
    // overflow falls on the right, away from the caret.
    input->SetSelection(2, 2);
    EXPECT_EQ(Label()->text(), "23456789ABCDE");
    EXPECT_EQ(Label()->alignment, ui::UILabel::Alignment::Left);
}

TEST_F(UICustomInputTest, TheLabelKeepsItsOwnAlignmentWheneverTheTextFits) {
    for (const auto alignment :
         {ui::UILabel::Alignment::Right, ui::UILabel::Alignment::Center, ui::UILabel::Alignment::Left}) {
        // A new label for each pass makes the input adopt that label's alignment instead of one
        // remembered from the pass before.
        ui::UILabel* own = ui::build::Label(*input->GetGameObject(), "Own", {}, 200, 30, 1);
        own->alignment = alignment;
        input->label = own;
        input->UpdateLabel();
        EXPECT_EQ(own->alignment, alignment) << "empty and unfocused";
        input->isSelected(true);
        EXPECT_EQ(own->alignment, alignment) << "empty and focused";
        input->value("ab");
        EXPECT_EQ(own->alignment, alignment) << "a short text";
        input->isSelected(false);
        EXPECT_EQ(own->alignment, alignment) << "unfocused again";
        // Emptied for the next pass, whose first check expects an empty, unfocused input.
        input->value("");
    }
}

}  // namespace
}  // namespace client
