// A small loudness and peak meter for the tests of the game's sound, at 48 kHz mono: loudness
// by ITU-R BS.1770 (K-weighting, 400 ms blocks), true peak by 4x oversampling, and a
// stand-in for a small speaker (a fourth-order Butterworth high-pass at 300 Hz).
//
// Samples are floats with 1 as full scale (a 16-bit sample s is s / 32768).
#pragma once

#include <cstdint>
#include <vector>

std::vector<float> SoundMeter_Floats(const std::int16_t* samples, int count);
// The loudest 400 ms block, in LUFS; blocks start every 100 ms, the last one padded with
// silence, so a clip shorter than a block is measured as one block. -200 for silence.
double SoundMeter_LoudestBlock(const std::vector<float>& x);
// Integrated loudness (absolute gate -70 LUFS, relative gate -10 LU), in LUFS.
double SoundMeter_Integrated(const std::vector<float>& x);
// The largest sample, and the largest of the signal oversampled 4x, in dBFS / dBTP.
double SoundMeter_SamplePeak(const std::vector<float>& x);
double SoundMeter_TruePeak(const std::vector<float>& x);
// The signal as a speaker that gives little below 300 Hz would play it.
std::vector<float> SoundMeter_SmallSpeaker(const std::vector<float>& x);
