import sys

from rilo_native_cli.cli import main

sys.exit(main())
