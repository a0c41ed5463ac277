#pragma once
// The pieces the start-up, creation and nickname templates are built from, in the screens' own
// colours: plain rectangles (the client draws no art), labelled buttons and a filled bar. The
// templates are laid out for a 1280 x 720 screen with the origin at its centre.

#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"

namespace client::startup {

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 720;

namespace colours {
inline constexpr engine::Color kBackdrop{0.08f, 0.10f, 0.22f, 1};
inline constexpr engine::Color kWindow{0.93f, 0.93f, 0.95f, 1};
inline constexpr engine::Color kDim{0, 0, 0, 0.6f};
inline constexpr engine::Color kBarBack{0.30f, 0.30f, 0.30f, 1};
inline constexpr engine::Color kBarFill{0.20f, 0.80f, 0.30f, 1};
inline constexpr engine::Color kAction{1.00f, 0.60f, 0.10f, 1};  // the main button of a screen
inline constexpr engine::Color kConfirm{0.20f, 0.45f, 0.95f, 1};
inline constexpr engine::Color kDisabled{0.60f, 0.60f, 0.60f, 1};
inline constexpr engine::Color kCheck{0.20f, 0.75f, 0.30f, 1};
inline constexpr engine::Color kBox{0.75f, 0.75f, 0.78f, 1};
inline constexpr engine::Color kText{0.10f, 0.10f, 0.12f, 1};
inline constexpr engine::Color kLightText{1, 1, 1, 1};
inline constexpr engine::Color kSelected{1.00f, 0.85f, 0.20f, 1};
}  // namespace colours

// A plain rectangle of a colour.
ui::UISprite* Rect(engine::GameObject& parent, std::string name, engine::Vector3 at, int width, int height,
                   int depth, engine::Color color);
// A button of a colour with a label child "Label" (its text set by the screen).
engine::GameObject* ColouredButton(engine::GameObject& parent, std::string name, engine::Vector3 at,
                                   int width, int height, int depth, engine::Color color,
                                   engine::Color textColor);
// A text of a colour; `markup` off for text that players or servers chose.
ui::UILabel* Text(engine::GameObject& parent, std::string name, engine::Vector3 at, int width, int height,
                  int depth, engine::Color color, int fontSize, bool markup = true);
// A progress bar: a back rectangle and a horizontally filled "Foreground" that follows the value.
ui::UIProgressBar* FilledBar(engine::GameObject& parent, std::string name, engine::Vector3 at, int width,
                             int height, int depth);
// The label child "Label" of a button, or null.
ui::UILabel* ButtonLabel(engine::GameObject* button);

}  // namespace client::startup
