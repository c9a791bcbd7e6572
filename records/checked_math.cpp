#include "records/checked_math.h"

#include "records/guarded_power.h"

#include <cmath>

void RaiseInvalidOperation()
{
    throw std::domain_error("Invalid floating point operation");
}

void RaiseZeroDivide()
{
    throw std::domain_error("Floating point division by zero");
}

void RaiseOverflow()
{
    throw std::overflow_error("Floating point overflow");
}

double CheckedFinite(double Value)
{
    if (std::isnan(Value))
        RaiseInvalidOperation();
    if (std::isinf(Value))
        RaiseOverflow();
    return Value;
}

double CheckedDiv(double Dividend, double Divisor)
{
    CheckedFinite(Dividend);
    CheckedFinite(Divisor);
    if (Divisor == 0) {
        if (Dividend == 0)
            RaiseInvalidOperation();
        RaiseZeroDivide();
    }
    return CheckedFinite(Dividend / Divisor);
}

double CheckedSqrt(double Value)
{
    if (CheckedFinite(Value) < 0)
        RaiseInvalidOperation();
    return std::sqrt(Value);
}

double CheckedExp(double Value)
{
    return CheckedFinite(std::exp(CheckedFinite(Value)));
}

double CheckedTanh(double Value)
{
    return std::tanh(CheckedFinite(Value));
}

double CheckedPower(double Base, double Exponent)
{
    return CheckedFinite(PowerEx(CheckedFinite(Base), CheckedFinite(Exponent)));
}
