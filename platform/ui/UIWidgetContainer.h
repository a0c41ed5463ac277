#pragma once
// The base of everything in the widget kit that holds or is a widget (widgets, buttons, progress
// bars, later grids and tables), so that helpers can take any of them.

#include "platform/engine/Behaviour.h"

namespace ui {

class UIWidgetContainer : public engine::Behaviour {};

}  // namespace ui
