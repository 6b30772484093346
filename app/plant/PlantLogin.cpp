/*
 * Gives an MQTT client its user, password and TLS files before it connects. Files are checked
 * first, and the first problem ends the work with a sentence and bOk false, so the caller must
 * drop the client instead of connecting. With neither a user nor a CaFile nothing is set and the
 * login is fine.
 */
#include "PlantLogin.h"

#include "PlantFiles.h"

#include <mosquitto.h>

namespace {
constexpr std::size_t kPasswordMax = 4096;

const char* OrNull(const std::string& s) {
    return s.empty() ? nullptr : s.c_str();
}
} // namespace

SPlantLogin ApplyPlantLogin(mosquitto* client, const SPlantSettings& s) {
    SPlantLogin out;
    if (!s.strUser.empty()) {
        std::string password;
        if (!s.strPasswordFile.empty()) {
            const SSmallFile file = ReadSmallFile(s.strPasswordFile, kPasswordMax);
            if (!file.bRead) {
                out.strProblem = "PasswordFile " + file.strProblem + "; not connecting";
                return out;
            }
            // Carried out to the caller as a warning only; the login goes on.
            out.bPasswordOthersMayRead = file.bOthersMayRead;
            password = FirstLine(file.strText);
        }
        // Without a PasswordFile the client gets a null password, meaning none, not an empty one.
        mosquitto_username_pw_set(client, s.strUser.c_str(),
                                  s.strPasswordFile.empty() ? nullptr : password.c_str());
    }
    if (!s.strCaFile.empty()) {
        // The TLS library opens these by name: a FIFO or a device would block or bloat it.
        for (const std::string* path : {&s.strCaFile, &s.strCertFile, &s.strKeyFile}) {
            // Certificate and key are optional, so an empty path is no problem here and becomes
            // null in the call below.
            const std::string problem = path->empty() ? std::string() : SmallFileProblem(*path);
            if (!problem.empty()) {
                out.strProblem =
                    "TLS files refused (" + problem + "): check CaFile, CertFile and KeyFile";
                return out;
            }
        }
        const int rc = mosquitto_tls_set(client, s.strCaFile.c_str(), nullptr,
                                         OrNull(s.strCertFile), OrNull(s.strKeyFile), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            out.strProblem = "TLS files refused (" + std::string(mosquitto_strerror(rc)) +
                             "): check CaFile, CertFile and KeyFile";
            return out;
        }
    }
    out.bOk = true;
    return out;
}
