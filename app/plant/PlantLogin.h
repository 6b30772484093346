#pragma once
// The login of a station or a dashboard on its MQTT client: [Plant] User with the first line
// of PasswordFile, and TLS with CaFile, CertFile, KeyFile. Every file is read or checked with a
// size cap and from regular files only (PlantFiles.h) before the client gets it.
#include "PlantSettings.h"

#include <string>

struct mosquitto;

struct SPlantLogin {
    bool bOk = false;
    std::string strProblem;              // why not, as a sentence for the log
    bool bPasswordOthersMayRead = false; // the password file is readable by group or world
};

SPlantLogin ApplyPlantLogin(mosquitto* client, const SPlantSettings& settings);
