// Shows a page's notice in the program's boxes.
#pragma once

struct TPageNotice;

// Shows the box; true only when a question was answered with OK.
bool ShowPageNotice(const TPageNotice& notice);
