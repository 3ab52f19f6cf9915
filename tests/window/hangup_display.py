"""An X display of the test's own that hangs up on its first connections, as an X server
resetting does, then passes every later one through to the real display.

    hangup_display.py HANGUPS REAL_DISPLAY NUMBER_FILE LOG_FILE

Listens on Linux's abstract socket for a display number that nothing holds (the first one
free from a number taken from the process id), where Xlib looks first; writes that number
to NUMBER_FILE once it listens, and a line to LOG_FILE for each connection. Runs until it
is killed.
"""
import os
import socket
import sys
import threading


def pump(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    for end in (source, target):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    hangups, real, number_file, log_file = int(sys.argv[1]), sys.argv[2].lstrip(':'), sys.argv[3], sys.argv[4]
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    first = 3000 + os.getpid() % 20000
    for number in range(first, first + 1000):
        try:
            listener.bind('\0/tmp/.X11-unix/X%d' % number)
            break
        except OSError:
            continue
    else:
        sys.exit('no free display number')
    listener.listen(16)
    with open(number_file + '.part', 'w') as out:
        out.write('%d\n' % number)
    os.rename(number_file + '.part', number_file)
    count = 0
    with open(log_file, 'a', buffering=1) as log:
        while True:
            client, _ = listener.accept()
            count += 1
            if count <= hangups:
                log.write('%d hung up\n' % count)
                client.close()
                continue
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                upstream.connect('\0/tmp/.X11-unix/X' + real)
            except OSError:
                upstream.connect('/tmp/.X11-unix/X' + real)
            log.write('%d passed through\n' % count)
            for source, target in ((client, upstream), (upstream, client)):
                threading.Thread(target=pump, args=(source, target), daemon=True).start()


main()
