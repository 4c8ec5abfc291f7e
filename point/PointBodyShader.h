#pragma once

// The body shader's source texts, without a #version line: the renderer puts the one that fits
// the context it got (desktop GL or GL ES) in front and compiles them at run time.
extern const char* const pointBodyVertexSource;
extern const char* const pointBodyFragmentSource;
