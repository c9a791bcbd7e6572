#pragma once
// The evaluation's power: 0 for a zero base, 1 for a zero exponent, a negative base only with a whole
// exponent (0 otherwise).
bool IsIntegral(double X);
double PowerEx(double Base, double Exponent);
