// The product and its version.
#pragma once

// The splash window's caption, the first line of the about page and the
// answer to --version.
inline constexpr char kProductText[] = "Brenvik Lumora 1.2.0.8";
