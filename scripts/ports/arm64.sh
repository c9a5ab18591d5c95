#!/bin/sh
echo "the arm64 stage is not written yet" >&2
exit 1
