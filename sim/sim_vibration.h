#pragma once
// What the recorder's sensor sees of the conductor's motion during one measurement: half cycles at
// one frequency whose peak-to-peak amplitudes scatter like those of beating waves (a Rayleigh
// distribution around their mean).
struct TSimVibration {
    double FrequencyHz = 0;    // 0: the conductor keeps still
    double MeanAmplitude = 0;  // mean peak-to-peak amplitude at the sensor, in the channel's unit (µm or mm)
    double AmplitudeLimit = 0;  // the widest the motion can swing at the sensor (0: no bound)
};
