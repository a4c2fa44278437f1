#!/usr/bin/env bash
# make_certs.sh <dir> [ca name]: a throw-away CA (ca.pem, ca.key) and a certificate for
# 127.0.0.1 and localhost (a second loopback origin) signed by it (cert.pem, key.pem) in
# <dir>. Only a process told to trust ca.pem accepts the certificate.
set -eu
dir=$1
name=${2:-Tovra stand-in CA}
mkdir -p "$dir"
cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$name" -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout key.pem -out req.pem 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >ext.cnf
openssl x509 -req -in req.pem -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf -out cert.pem \
  2>/dev/null
