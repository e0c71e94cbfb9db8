#pragma once

#include <QByteArray>

namespace zyn::testing {

// A self-signed certificate for 127.0.0.1 (valid for a hundred years) and its key, for the
// loopback HTTPS server of the image tests only. Nothing outside the tests trusts it.
inline const QByteArray loopbackCertificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUNIaSFXlPDASGCen0CMMBxkiDU4gwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNzEyMDExN1oYDzIxMjYxMTIz
MTIwMTE3WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASze1siB937y08xtjpTmCP1ZgC57c89IKCNcAgIUA9bVtkPV6mGTdZb
PQLo33I4t+l703Js68bDCuWOBusOw9Yqo2QwYjAdBgNVHQ4EFgQUXUI3U+gMqD+m
MItjIJL9swm28EAwHwYDVR0jBBgwFoAUXUI3U+gMqD+mMItjIJL9swm28EAwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IDVWhoW4g41DDlYM2KoHy89veSxfm1X+Iwvq6RmeLMXqAiEA+/7K+IUc6u6aJ9K0
vusQ8eYl6NOeWd2fWWd5qD5nG6g=
-----END CERTIFICATE-----
)";

inline const QByteArray loopbackKeyPem = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgk37/ng+54vsVexug
558Uf9yrD0SDtZCAAqSDQ/tgApahRANCAASze1siB937y08xtjpTmCP1ZgC57c89
IKCNcAgIUA9bVtkPV6mGTdZbPQLo33I4t+l703Js68bDCuWOBusOw9Yq
-----END PRIVATE KEY-----
)";

}  // namespace zyn::testing
