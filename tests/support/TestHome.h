#pragma once

#include <QString>

// The private home every test process runs in. It is made before anything reads HOME, so no
// test can see or change the real one.
namespace TestHome {
QString path();
void install();
}
