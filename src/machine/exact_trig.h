// Sine and cosine in single precision, the exact value rounded to nearest, alike on every machine.
#pragma once

namespace machine {

// sin x and cos x of a float, correctly rounded to the nearest float (ties cannot occur). An
// infinity or NaN gives NaN. The result depends on nothing but x: no C library, no compiler.
float exactSin(float x);
float exactCos(float x);

}  // namespace machine
