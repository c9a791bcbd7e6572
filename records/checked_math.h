#pragma once
// Arithmetic of the evaluation that raises instead of letting inf or NaN flow on. Every operation
// that can fault (division, root, exponential, power) goes through one of these; a non-finite
// operand counts as the fault that produced it. Division by zero and invalid operations raise
// std::domain_error, overflow raises std::overflow_error.
#include <stdexcept>

[[noreturn]] void RaiseInvalidOperation();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseOverflow();

// The value itself when finite; NaN raises an invalid operation, infinity an overflow.
double CheckedFinite(double Value);

double CheckedDiv(double Dividend, double Divisor);
double CheckedSqrt(double Value);
double CheckedExp(double Value);
double CheckedTanh(double Value);
// PowerEx with its result checked for overflow.
double CheckedPower(double Base, double Exponent);
