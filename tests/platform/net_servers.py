#!/usr/bin/python3
"""Servers on the loopback for the download and mail tests.

    net_servers.py http DIR      files of DIR, plus /cut/N (announces 2N bytes, sends N),
                                 /slow (a long transfer in small steps), /trickle (2 bytes a
                                 second), /unsized/N (N bytes without a length), /loop (a
                                 redirect to itself), /to-https (a redirect to https),
                                 /steady... (2 KB every tenth of a second for ever: never
                                 stalled, never done), /to-steady (a redirect to /steady),
                                 /to-closed (a redirect to a port where nothing listens) and
                                 /garbage (a reply that is not HTTP)
    net_servers.py http-logged DIR   the same, writing the path of every request, one a line,
                                 to DIR/requests.log as it comes
    net_servers.py ftp DIR       DIR for user "tess" (password "secret") and anonymous
    net_servers.py ftp-slow DIR  the same, sending a first block and then hardly anything
    net_servers.py silent -      accepts connections and never says a word
    net_servers.py smtp OUTDIR   every accepted message as OUTDIR/N.eml; recipients with
                                 "reject" in them are refused, with "stall" never answered,
                                 with "drop" answered by closing the connection
    net_servers.py smtp-tls OUTDIR   the same, offering STARTTLS with a self-signed certificate
    net_servers.py unpack EML DIR   subject.txt, body.txt and each attachment by its name

Each server prints "PORT n" once it listens and runs until it is killed.
"""
import os
import socket
import sys
import time


def announce(port):
    print("PORT %d" % port, flush=True)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def http(root, log=None):
    from functools import partial
    from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

    class Handler(SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            if log:
                with open(log, "a") as f:
                    f.write(self.path + "\n")
            if self.path.startswith("/cut/"):
                n = int(self.path[5:])
                self.send_response(200)
                self.send_header("Content-Length", str(2 * n))
                self.end_headers()
                self.wfile.write(b"c" * n)
                self.wfile.flush()
                self.close_connection = True
                return
            if self.path == "/slow":
                self.send_response(200)
                self.send_header("Content-Length", str(64 * 1024 * 1000))
                self.end_headers()
                try:
                    for _ in range(1000):
                        self.wfile.write(b"s" * 64 * 1024)
                        self.wfile.flush()
                        time.sleep(0.05)
                except (BrokenPipeError, ConnectionResetError):
                    pass
                return
            if self.path == "/trickle":
                self.send_response(200)
                self.send_header("Content-Length", "100000")
                self.end_headers()
                try:
                    while True:
                        self.wfile.write(b"tt")
                        self.wfile.flush()
                        time.sleep(1)
                except (BrokenPipeError, ConnectionResetError):
                    pass
                return
            if self.path.startswith("/unsized/"):
                n = int(self.path[9:])
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                try:
                    for _ in range(0, n, 1000):
                        self.wfile.write(b"u" * 1000)
                except (BrokenPipeError, ConnectionResetError):
                    pass
                self.close_connection = True
                return
            if self.path.startswith("/steady"):
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                try:
                    while True:
                        self.wfile.write(b"s" * 2048)
                        self.wfile.flush()
                        time.sleep(0.1)
                except (BrokenPipeError, ConnectionResetError):
                    pass
                self.close_connection = True
                return
            if self.path == "/garbage":
                self.wfile.write(b"\x00\x01 this is no reply\r\n\r\n")
                self.wfile.flush()
                self.close_connection = True
                return
            redirects = {"/loop": "/loop", "/to-https": "https://127.0.0.1:1/a.ico", "/to-steady": "/steady",
                         "/to-closed": "http://127.0.0.1:1/a.ico"}
            if self.path in redirects:
                self.send_response(302)
                self.send_header("Location", redirects[self.path])
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if self.path == "/moved":
                self.send_response(302)
                self.send_header("Location", "/f1024.bin")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            super().do_GET()

    server = ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, directory=root))
    announce(server.server_address[1])
    server.serve_forever()


def ftp(root, slow=False):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.disable(logging.CRITICAL)
    auth = DummyAuthorizer()
    auth.add_user("tess", "secret", root, perm="elr")
    auth.add_anonymous(root)
    FTPHandler.authorizer = auth
    FTPHandler.masquerade_address = None
    if slow:
        ThrottledDTPHandler.write_limit = 100
        FTPHandler.dtp_handler = ThrottledDTPHandler
    server = FTPServer(("127.0.0.1", 0), FTPHandler)
    announce(server.socket.getsockname()[1])
    server.serve_forever()


def silent(_):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    held = []
    announce(server.getsockname()[1])
    while True:
        held.append(server.accept()[0])


def smtp(outdir, tls=False):
    import asyncio
    from aiosmtpd.controller import Controller

    class Handler:
        count = 0

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if "stall" in address:
                await asyncio.sleep(3600)
            if "drop" in address:
                server.transport.close()
                return "250 OK"
            if "reject" in address:
                return "550 5.1.1 <%s>: Recipient address rejected" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            path = os.path.join(outdir, "%d.eml" % Handler.count)
            with open(path + ".part", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            os.rename(path + ".part", path)
            return "250 ok queued"

    port = free_port()
    extra = {}
    if tls:
        import ssl
        import subprocess
        key, cert = os.path.join(outdir, "key.pem"), os.path.join(outdir, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                        "-days", "1", "-keyout", key, "-out", cert], check=True, capture_output=True)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        extra = {"tls_context": context}
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, **extra)
    controller.start()
    announce(port)
    while True:
        time.sleep(3600)


def unpack(eml, outdir):
    from email import policy
    from email.parser import BytesParser
    with open(eml, "rb") as f:
        msg = BytesParser(policy=policy.default).parse(f)
    with open(os.path.join(outdir, "subject.txt"), "w", encoding="utf-8") as f:
        f.write(str(msg["subject"]))
    body = msg.get_body(preferencelist=("plain",))
    with open(os.path.join(outdir, "body.txt"), "wb") as f:
        f.write(body.get_content().encode("utf-8") if body else b"")
    for part in msg.iter_attachments():
        with open(os.path.join(outdir, "att_" + part.get_filename()), "wb") as f:
            f.write(part.get_payload(decode=True))


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "unpack":
        unpack(sys.argv[2], sys.argv[3])
    else:
        {"http": http, "http-logged": lambda d: http(d, os.path.join(d, "requests.log")), "ftp": ftp, "ftp-slow": lambda d: ftp(d, True), "silent": silent, "smtp": smtp, "smtp-tls": lambda d: smtp(d, True)}[kind](sys.argv[2])
