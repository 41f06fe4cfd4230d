#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The serial devices present on this machine, as paths a user can pick for a "COMn" port: the
// on-board ports that answer as real ports (ttyS*), USB adapters (ttyUSB*, ttyACM*) and the stable
// names under serial/by-id/. devRoot is "/dev" except in tests; answersAsPort decides for a ttyS* path
// (by default it asks the driver whether a UART sits behind it).
std::vector<std::string> ListSerialDevices(
    const std::filesystem::path& devRoot = "/dev",
    const std::function<bool(const std::string& path)>& answersAsPort = nullptr);

// True when the driver reports a UART behind the path (an on-board ttyS* without one reports none).
bool SerialPortAnswers(const std::string& path);
