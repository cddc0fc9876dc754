// Whether the system asks for a dark appearance, for the theme that follows
// the system.
#pragma once

namespace zandel {

// Windows: the personalisation setting "AppsUseLightTheme" is 0. Elsewhere:
// the platform's own palette, as it was before the application set one, is
// dark.
bool systemPrefersDark();

// Remembers the platform's palette; call before the application replaces it.
void rememberSystemPalette();

}  // namespace zandel
