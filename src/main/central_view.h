#pragma once
// The central panel: the analysis error, the preview, the busy view or the
// welcome view, with the toast card over any of them.
#include "main/app.h"
#include "main/preview_layout.h"

namespace quorbel::main {

enum class CentralViewKind { Error, Preview, Busy, Welcome };

// The first that applies: an analysis error, a preview, a running
// analysis or paint, else the welcome.
CentralViewKind choose_central_view(bool has_error, bool has_preview, bool analysing_or_painting);

// The busy bar's share of its track: never below 2 %, never above all.
float busy_bar_fraction(float fraction);

// Once per frame inside the central panel, whose rectangle is panel.
void central_view(App& app, const platform::GuiHandle& gui, ScreenRect panel);

}  // namespace quorbel::main
